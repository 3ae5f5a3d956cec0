// Printable documents drawn by the PDF module, read back as a search or a copy would read
// them (pdftotext), and the module loaded only when the first document is made.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <numeric>

#include "print/pdf_documents.h"

namespace {
// KEYVORA_PROGRAM_DIR is a compile-time macro, so the module is looked up in the built program
// folder.
const QString kModule = QStringLiteral(KEYVORA_PROGRAM_DIR "/libkeyvora-pdf.so");
const QString kHeading = QStringLiteral("Keyvora 班级服务器账号");

// Each line of /proc/self/maps names a file mapped into this process, so the check works only on
// Linux. The match is a substring test, so "libcairo" also matches any library whose path contains
// it. If the file cannot be opened, readAll gives nothing and the result is false.
bool Loaded(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains(library);
}

// The process gets up to 60 seconds. On a timeout or a nonzero exit, the result is "failed:" plus
// the stderr text instead of stdout. Any comparison against it then fails and shows why.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + program + QLatin1Char(' ') + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text in the order it was drawn, without blanks and line breaks (a long value wraps).
QString TextOf(const QString& pdf)
{
    // -raw keeps the order in which text was drawn. With every whitespace character removed, a
    // value wrapped over two lines still reads as one unbroken string.
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

int PagesOf(const QString& pdf)
{
    // The result is -1 when the output has no "Pages:" line, for instance when pdfinfo failed and
    // Run returned its failure text.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first count/2 students get one class name and the rest get the other. Student 1 reads 学生01,
// number 20260001 (padded to four digits), password k7P1x0O1l. Its mix of 0, O, 1 and l tests
// look-alike characters.
QVector<AccountSlip> Students(int count)
{
    QVector<AccountSlip> slips;
    for (int i = 1; i <= count; ++i)
        slips << AccountSlip{i <= count / 2 ? QStringLiteral("会计一班") : QStringLiteral("Week3 财会2班"),
                             QStringLiteral("学生%1").arg(i, 2, 10, QLatin1Char('0')),
                             QStringLiteral("2026%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("k7P%1x0O1l").arg(i)};
    return slips;
}

// This is the text one slip should read back as: the heading, then each label with its value.
// Spaces are removed because TextOf removes them, so "Week3 财会2班" is matched as "Week3财会2班".
QString SlipText(const AccountSlip& s)
{
    return QStringLiteral("%1班级：%2姓名：%3学号：%4初始密码：%5")
        .arg(kHeading, s.className, s.name, s.number, s.password)
        .remove(QLatin1Char(' '));
}
}   // namespace

class TestPdfDocuments : public QObject {
    Q_OBJECT
private slots:
    // UsePdfModule runs before any test and only names the module path. The next test relies on
    // this call not loading the module.
    void initTestCase() { UsePdfModule(kModule); }

    // First, while nothing has been printed in this process yet.
    void cairoAndPangoAreLoadedWithTheFirstDocumentOnly()
    {
        // Qt runs the slots in declaration order, so this check sees a process that has not yet
        // made any document.
        for (const char* library : {"libkeyvora-pdf", "libcairo", "libpango"})
            QVERIFY2(!Loaded(library), library);
        QTemporaryDir dir;
        QVERIFY(WriteAccountSlipsPdf(Students(1), kHeading, dir.filePath(QStringLiteral("a.pdf"))).ok);
        for (const char* library : {"libkeyvora-pdf", "libcairo", "libpangocairo"})
            QVERIFY2(Loaded(library), library);
    }

    void slipsReadBackWholeAndPaginate_data()
    {
        QTest::addColumn<QVector<AccountSlip>>("slips");
        QTest::newRow("one") << Students(1);
        QTest::newRow("fifty") << Students(50);
        QTest::newRow("long names and passwords wrap within their slip")
            << QVector<AccountSlip>{{QStringLiteral("二〇二六级会计电算化专业第一班（走读）"),
                                     QStringLiteral("欧阳娜娜·阿依古丽·买买提江"), QStringLiteral("202600000000000003"),
                                     QStringLiteral("Qm3-9x_Z0o1Il|")}};
    }
    void slipsReadBackWholeAndPaginate()
    {
        QFETCH(QVector<AccountSlip>, slips);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("账号.pdf"));
        const PdfOutcome outcome = WriteAccountSlipsPdf(slips, kHeading, path);
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        QCOMPARE(PagesOf(path), outcome.pages);
        // Many to a page, and no page holds more than fit on it.
        QVERIFY2(outcome.pages <= std::max<qsizetype>(1, (slips.size() + 9) / 10), qPrintable(QString::number(outcome.pages)));
        QVERIFY(outcome.pages >= (slips.size() + 15) / 16);

        const QString text = TextOf(path);
        qsizetype at = 0;
        // Each search starts one past the previous match, so the slips must appear in input order.
        // A slip's fields must also sit together with nothing between them.
        for (const AccountSlip& s : slips) {   // in order, each slip's lines together
            const qsizetype found = text.indexOf(SlipText(s), at);
            QVERIFY2(found >= 0, qPrintable(SlipText(s) + QStringLiteral("\n---\n") + text));
            at = found + 1;
        }
        for (int page = 1; page <= outcome.pages; ++page)
            QVERIFY(text.contains(QStringLiteral("第%1页，共%2页").arg(page).arg(outcome.pages)));
    }

    // There are 150 rows, and row 70 holds a cell repeated 30 times, which forces a tall wrapped
    // row. Together they are expected to fill at least three pages.
    void aReportRunsOverPagesWithItsHeaderOnEach()
    {
        PrintReport report;
        report.documentTitle = QStringLiteral("名单");
        report.footer = QStringLiteral("打印时间：2026-03-21 08:00:00");
        PrintSection s;
        s.title = QStringLiteral("名单");
        s.lines = {QStringLiteral("Week3 第一行")};
        s.continued = QStringLiteral("名单（续）");
        s.table.header = {QStringLiteral("序号"), QStringLiteral("说明")};
        for (int i = 1; i <= 150; ++i)
            s.table.rows << QStringList{QString::number(i), i == 70 ? QStringLiteral("很长的说明文字").repeated(30)
                                                                    : QStringLiteral("第%1行").arg(i)};
        s.closing = {QStringLiteral("共 150 行")};
        report.sections = {s};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("名单.pdf"));
        const PdfOutcome outcome = WriteReportPdf(report, path);
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        QVERIFY(outcome.pages >= 3);

        // pdftotext puts a form feed after each page. SkipEmptyParts drops the empty piece after
        // the last one, so the count equals the number of pages.
        const QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")})
                                      .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), outcome.pages);
        QVector<int> rows;
        for (int p = 0; p < pages.size(); ++p) {
            // Runs of whitespace are collapsed to one space, so the header and footer phrases
            // match however the lines were broken.
            const QString page = QString(pages[p]).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
            // The first page carries the title, the section lines and the table header. Each later
            // page repeats the continued title and the header.
            QVERIFY2(page.contains(p == 0 ? QStringLiteral("名单 Week3 第一行 序号 说明") : QStringLiteral("名单（续） 序号 说明")),
                     qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("第 %1 页，共 %2 页").arg(p + 1).arg(pages.size())));
            // The closing line must appear on the last page and on no other.
            QCOMPARE(page.contains(QStringLiteral("共 150 行")), p == pages.size() - 1);
            // Each match is a row number followed by its second cell; row 70 is recognised by the
            // first characters of its long text. The numbers gathered from all pages must read 1
            // to 150 exactly once.
            for (const QRegularExpressionMatch& m :
                 QRegularExpression(QStringLiteral("(\\d+) (第\\d+行|很长)")).globalMatch(page))
                rows << m.captured(1).toInt();
        }
        // The rows go on where the last page stopped, none lost or repeated.
        QVector<int> all(150);
        std::iota(all.begin(), all.end(), 1);
        QCOMPARE(rows, all);
        // This second read uses pdftotext's default mode with whitespace removed. It checks that
        // the wrapped cell lost none of its text.
        QVERIFY(Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                    .remove(QRegularExpression(QStringLiteral("\\s")))
                    .contains(QStringLiteral("很长的说明文字").repeated(30)));
    }

    // Each case must make both writers fail, with a problem text that names the path and the
    // expected words. The earlier file and the folder's contents must stay unchanged.
    void aDocumentNotMadeSaysWhyAndKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString earlier = dir.filePath(QStringLiteral("账号.pdf"));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("一个文件夹")));
        // This path points into a folder that does not exist, so no module can be loaded from it.
        const QString missingModule = dir.filePath(QStringLiteral("没有/libkeyvora-pdf.so"));
        struct Case {
            const char* name;
            QString module, path;
            QStringList says;
        };
        const QVector<Case> cases{
            {"missing folder", kModule, dir.filePath(QStringLiteral("没有的文件夹/账号.pdf")), {QStringLiteral("不能写入")}},
            {"a folder of that name", kModule, dir.filePath(QStringLiteral("一个文件夹")), {QStringLiteral("不能写入")}},
            {"no module", missingModule, earlier, {QStringLiteral("PDF 模块"), missingModule}},
        };
        for (const Case& c : cases) {
            UsePdfModule(c.module);
            // Even an empty report must fail on the path or the module.
            for (const PdfOutcome& o : {WriteAccountSlipsPdf(Students(3), kHeading, c.path), WriteReportPdf({}, c.path)}) {
                QVERIFY2(!o.ok, c.name);
                QVERIFY2(o.problem.contains(c.path), qPrintable(o.problem));
                for (const QString& word : c.says)
                    QVERIFY2(o.problem.contains(word), qPrintable(o.problem));
            }
        }
        // The real module is restored so that the final write, and any later test, can make
        // documents again.
        UsePdfModule(kModule);
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        // The folder must hold only the earlier file, so a failed attempt may leave no stray file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("账号.pdf")});
        QVERIFY(WriteAccountSlipsPdf(Students(3), kHeading, earlier).ok);   // and works again
    }
};

QTEST_MAIN(TestPdfDocuments)
#include "test_pdf_documents.moc"
