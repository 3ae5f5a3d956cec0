// The interface font made by the build: it holds every character the program's own texts use,
// and a character it lacks (a name a user typed) is drawn by the full system font, not as a box.
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>
#include <cctype>

#include "ui/common/fonts.h"

namespace {

const QString kFontFolder = QStringLiteral(KEYVORA_PROGRAM_DIR "/image");

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The letters and digits right before position i: a literal's prefix (u8, u, U, L), or the
// number a digit separator sits in.
QByteArray WordBefore(const QByteArray& source, qsizetype i)
{
    qsizetype start = i;
    while (start > 0 && IsIdentifierChar(source[start - 1]))
        --start;
    return source.mid(start, i - start);
}

bool IsLiteralPrefix(const QByteArray& word)
{
    return word.isEmpty() || word == "u8" || word == "u" || word == "U" || word == "L";
}

// The characters of every string and character literal in a C++ source: what the program can
// put on screen. Comments are skipped; \uXXXX and \UXXXXXXXX escapes count as the character
// they stand for, other escapes as nothing.
QString LiteralCharacters(const QByteArray& source)
{
    QByteArray text;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const char c = source[i];
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            i = source.indexOf('\n', i);
            if (i < 0)
                break;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            i = source.indexOf("*/", i + 2);
            if (i < 0)
                break;
            i += 2;
        } else if (c == 'R' && i + 1 < n && source[i + 1] == '"' && IsLiteralPrefix(WordBefore(source, i))) {
            const qsizetype open = source.indexOf('(', i + 2);
            const QByteArray end = ')' + source.mid(i + 2, open - i - 2) + '"';
            const qsizetype close = source.indexOf(end, open);
            text += source.mid(open + 1, close - open - 1);
            i = close + end.size();
        } else if (c == '"' || c == '\'') {
            // A quote inside a number is a digit separator (1'000), not a literal.
            if (c == '\'' && !IsLiteralPrefix(WordBefore(source, i))) {
                ++i;
                continue;
            }
            for (++i; i < n && source[i] != c; ++i) {
                if (source[i] != '\\') {
                    text += source[i];
                    continue;
                }
                const char kind = i + 1 < n ? source[i + 1] : '\0';
                const int digits = kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
                if (digits) {
                    const char32_t code = source.mid(i + 2, digits).toUInt(nullptr, 16);
                    text += QString::fromUcs4(&code, 1).toUtf8();
                    i += 1 + digits;
                } else {
                    ++i;   // the escaped character
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    return QString::fromUtf8(text);
}

// Every character of the literals in the program's sources (not the build tools': their
// captions are drawn into pictures when the program is built).
QSet<char32_t> ProgramTextCharacters()
{
    QSet<char32_t> found;
    for (const char* folder : {"app", "core", "ui", "drills"}) {
        QDirIterator it(QStringLiteral(KEYVORA_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(file.fileName()));
            for (const char32_t c : LiteralCharacters(file.readAll()).toUcs4())
                if (c >= 0x20 && c != 0x7F)
                    found.insert(c);
        }
    }
    return found;
}

QString Hex(char32_t c) { return QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper(); }

// The text drawn black on white, as a label shows it.
QImage Render(const QString& text, const QFont& font)
{
    QImage image(160, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

int InkPixels(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// The families of the fonts that draw the text, in lower case (as the font engines name them).
QStringList FamiliesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName().toLower();
    families.removeDuplicates();
    return families;
}

}   // namespace

class TestInterfaceFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontSubstitutions(kFontFolder); }

    void holdsEveryCharacterOfTheProgramsTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("regular") << QStringLiteral("KeyvoraUI-Regular.otf");
        QTest::newRow("bold") << QStringLiteral("KeyvoraUI-Bold.otf");
    }
    void holdsEveryCharacterOfTheProgramsTexts()
    {
        QFETCH(QString, file);
        const QRawFont font(kFontFolder + QLatin1Char('/') + file, 16);
        QVERIFY2(font.isValid(), qPrintable(file));
        QCOMPARE(font.familyName(), QString::fromLatin1(kInterfaceFontFamily));

        QSet<char32_t> wanted = ProgramTextCharacters();
        QVERIFY2(wanted.size() > 300, "the walk found the program's texts");
        for (char32_t c = 0x20; c < 0x7F; ++c)
            wanted.insert(c);
        for (const char32_t c : U"√×↓，：\u3000")
            if (c)
                wanted.insert(c);
        QStringList missing;
        for (const char32_t c : wanted)
            if (!font.supportsCharacter(c))
                missing << Hex(c) + QLatin1Char(' ') + QString::fromUcs4(&c, 1);
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void comesWithItsLicence()
    {
        QFile licence(kFontFolder + QStringLiteral("/KeyvoraUI-OFL.txt"));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        const QByteArray text = licence.readAll();
        QVERIFY(text.contains("SIL OPEN FONT LICENSE Version 1.1"));
        QVERIFY(text.contains("Copyright"));
    }

    // The windows ask for the classic family names; the interface font answers them.
    void drawsTheWindowsTextsItself()
    {
        const QFont font(QStringLiteral("微软雅黑"), 12);
        QCOMPARE(FamiliesDrawing(QStringLiteral("打地鼠 (1)"), font), QStringList{QStringLiteral("keyvora ui")});
    }

    void aNameOutsideItShowsInTheSystemFontNotAsBoxes()
    {
        const QRawFont subset(kFontFolder + QStringLiteral("/KeyvoraUI-Regular.otf"), 16);
        const QRawFont system = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        // A rare character of a personal name that the interface's texts do not use.
        char32_t rare = 0;
        for (const char32_t c : U"骉犇淼鑫焱垚")
            if (c && !subset.supportsCharacter(c) && system.supportsCharacter(c)) {
                rare = c;
                break;
            }
        QVERIFY2(rare, "a name character outside the interface font");
        const QString name = QString::fromUcs4(&rare, 1);
        const QFont font(QStringLiteral("微软雅黑"), 24);

        QCOMPARE(FamiliesDrawing(name, font), QStringList{QStringLiteral("noto sans cjk sc")});
        const QImage shown = Render(name, font);
        // What a box looks like: a character that no font has, drawn as the font's empty glyph.
        const QImage box = Render(QString::fromUcs4(U"\U0010FFFD", 1), font);
        QVERIFY(InkPixels(box) > 0);
        QVERIFY(shown != box);
        QCOMPARE(shown, Render(name, QFont(QStringLiteral("Noto Sans CJK SC"), 24)));
    }
};

QTEST_MAIN(TestInterfaceFont)
#include "test_interface_font.moc"
