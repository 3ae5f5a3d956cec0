// Pictures are read as the format their name gives, and still by their contents when the name
// is wrong; a missing file gives no picture. Decoded ahead or on demand, the picture is the same.
#include <QApplication>
#include <QImage>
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
};

QTEST_MAIN(TestPicture)
#include "test_picture.moc"
