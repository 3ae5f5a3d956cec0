// Pictures are read as the format their name gives, and still by their contents when the name
// is wrong; a missing file gives no picture. Decoded ahead or on demand, the picture is the same.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include "ui/common/picture.h"

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void readsByNameAndByContents_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");   // how the file is written; empty: not at all
        QTest::addColumn<bool>("preload");
        QTest::newRow("png") << QStringLiteral("a.png") << QByteArray("PNG") << false;
        QTest::newRow("jpeg") << QStringLiteral("b.jpg") << QByteArray("JPG") << false;
        QTest::newRow("png named .jpg") << QStringLiteral("c.jpg") << QByteArray("PNG") << false;
        QTest::newRow("jpeg named .png, decoded ahead") << QStringLiteral("d.png") << QByteArray("JPG") << true;
        QTest::newRow("missing") << QStringLiteral("e.png") << QByteArray() << false;
        QTest::newRow("missing, decoded ahead") << QStringLiteral("f.jpg") << QByteArray() << true;
    }
    void readsByNameAndByContents()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(bool, preload);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QImage written(40, 30, QImage::Format_RGB32);
        written.fill(QColor(0, 128, 255));
        if (!format.isEmpty())
            QVERIFY(written.save(path, format.constData(), 100));
        if (preload)
            PreloadPictures({path});

        const QPixmap picture = LoadPicture(path);
        QCOMPARE(picture.isNull(), format.isEmpty());
        if (!format.isEmpty()) {
            QCOMPARE(picture.size(), written.size());
            QCOMPARE(picture.toImage().pixelColor(20, 15).blue(), 255);
        }
    }

    // JPEGs are decoded without Qt's image plug-in: every pixel as the plug-in gives it.
    void jpegPixelsAsQtReadsThem_data()
    {
        QTest::addColumn<QImage::Format>("drawn");
        QTest::addColumn<int>("quality");
        QTest::newRow("colour, subsampled") << QImage::Format_RGB32 << 75;
        QTest::newRow("colour, full") << QImage::Format_RGB32 << 100;
        QTest::newRow("grey") << QImage::Format_Grayscale8 << 90;
    }
    void jpegPixelsAsQtReadsThem()
    {
        QFETCH(QImage::Format, drawn);
        QFETCH(int, quality);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pic.jpg"));
        QImage image(203, 117, QImage::Format_RGB32);   // odd sizes: partial blocks at the edges
        {
            QPainter p(&image);
            QLinearGradient g(0, 0, 203, 117);
            g.setColorAt(0, QColor(200, 30, 40));
            g.setColorAt(1, QColor(20, 180, 250));
            p.fillRect(image.rect(), g);
            p.setPen(Qt::black);
            p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Keyvora 123"));
        }
        QVERIFY(image.convertToFormat(drawn).save(path, "JPG", quality));

        QImageReader qt(path, "jpg");
        const QImage expected = qt.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());
        PreloadPictures({path});
        QCOMPARE(LoadPicture(path).toImage().convertToFormat(QImage::Format_RGB32), expected);
    }

    // A damaged JPEG is read as far as Qt would, and one cut short or claiming a huge size
    // gives no crash.
    void damagedJpegs()
    {
        QTemporaryDir dir;
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 90));
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, "JPG"));
        }
        // The same picture claiming 65,000 × 65,000 pixels: refused, not allocated.
        QByteArray huge = bytes;
        const qsizetype frame = huge.indexOf("\xff\xc0");
        QVERIFY(frame > 0);
        huge.replace(frame + 5, 4, QByteArray("\xfd\xe8\xfd\xe8", 4));
        const QList<QByteArray> damaged{bytes.left(bytes.size() / 2), bytes.left(20), QByteArray("not a picture"), {},
                                        huge};
        for (qsizetype i = 0; i < damaged.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("d%1.jpg").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged[i]);
            f.close();
            QImageReader qt(path, "jpg");
            const QImage expected = qt.read();
            const QImage got = LoadPicture(path).toImage();
            QCOMPARE(got.isNull(), expected.isNull());
            if (!expected.isNull())
                QCOMPARE(got.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
        }
    }
};

QTEST_MAIN(TestPicture)
#include "test_picture.moc"
