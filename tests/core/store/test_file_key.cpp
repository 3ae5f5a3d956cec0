// The practice file's key derived by the program itself: the same bytes as OpenSSL's PBKDF2,
// and the key the encrypting library itself derives for a file, so the file opens with it.
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

// Defined before the include so that the SQLCipher header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "store/database.h"
#include "store/file_key.h"

namespace {
// Opens the file with this key text as the library takes it; true when its schema reads.
bool opensWith(const QString& path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    // The && chain stops at the first failure. The key must be set before any read, and the schema
    // query is the real test, because a wrong key only shows up when the first page is read.
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
              sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs even when the open failed, because sqlite3_open_v2 can leave a handle that still needs
    // closing.
    sqlite3_close(db);
    return ok;
}
}   // namespace

class TestFileKey : public QObject {
    Q_OBJECT
private slots:
    void matchesPbkdf2_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("length");
        // Twenty bytes is exactly one SHA-1 output block.
        QTest::newRow("one round") << QByteArray("password") << QByteArray("salt") << 1 << 20;
        // Twenty-five bytes needs a second 20-byte block, of which only the first 5 bytes are
        // kept.
        QTest::newRow("two blocks, cut") << QByteArray("passwordPASSWORDpassword")
                                         << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 25;
        QTest::newRow("a key's length") << QByteArray("qrvatplemondsk") << QByteArray(16, '\x9c') << 1000 << 32;
        QTest::newRow("Chinese password") << QStringLiteral("练习密码").toUtf8() << QByteArray("0123456789abcdef")
                                          << 1000 << 32;
        // A 100-byte password is longer than HMAC-SHA1's 64-byte block, so HMAC hashes it before
        // use.
        QTest::newRow("longer than a hash block") << QByteArray(100, 'k') << QByteArray(16, '\0') << 1000 << 32;
        QTest::newRow("empty password") << QByteArray() << QByteArray("salt") << 10 << 32;
    }
    void matchesPbkdf2()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, rounds);
        QFETCH(int, length);
        QByteArray expected(length, '\0');
        // OpenSSL's result is the reference. It returns 1 on success and writes exactly length
        // bytes into expected.
        QVERIFY(PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                  reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), rounds,
                                  EVP_sha1(), length, reinterpret_cast<unsigned char*>(expected.data())) == 1);
        // Compared as hex so that a mismatch prints readably.
        QCOMPARE(Pbkdf2HmacSha1(password, salt, rounds, length).toHex(), expected.toHex());
    }

    void theDerivedKeyOpensTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("StCkDb.vqd"));
        const QString password = QStringLiteral("班级'密码");
        {
            Database db;
            db.create(path, password);
            db.execute(QStringLiteral("CREATE TABLE t (x)"));
        }
        const auto key = RawFileKey(path, password.toUtf8());
        QVERIFY(key.has_value());
        // 67 characters is the x' prefix, 64 hex digits (a 32-byte key) and the closing quote.
        QVERIFY(key->startsWith("x'") && key->endsWith("'") && key->size() == 67);
        QVERIFY(opensWith(path, *key));
        // A wrong password still yields a key of that form, so it is dereferenced unchecked and
        // must fail to read the schema.
        QVERIFY(!opensWith(path, *RawFileKey(path, "wrong")));
        // Through the program's own opening, right and wrong.
        Database db;
        db.open(path, password);
        QVERIFY(db.hasTable(QStringLiteral("t")));
        // The program's own open throws on a wrong password rather than returning a flag.
        try {
            db.open(path, QStringLiteral("wrong"));
            QFAIL("a wrong password opened the file");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::NotADatabase);
        }
    }

    void aFileTooShortForItsSaltHasNoKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
        f.close();
        // A three-byte file and a missing path both give no key.
        QVERIFY(!RawFileKey(path, "x").has_value());
        QVERIFY(!RawFileKey(dir.filePath(QStringLiteral("missing")), "x").has_value());
    }
};

QTEST_GUILESS_MAIN(TestFileKey)
#include "test_file_key.moc"
