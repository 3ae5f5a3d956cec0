/*
 * Keeps a student's offline login in the practice file and handles the class server's upload
 * grants and pending sessions. LearnOfflineLogin derives 64 bytes from the password with PBKDF2
 * under a fresh salt; the first 32 are stored as the check value, and the last 32 are the key
 * under which the grant's secret is sealed with AES-256-GCM, bound to class, name and grant
 * number. CheckOfflineLogin repeats the derivation with the stored salt and rounds, compares the
 * check value, and opens the grant when it has not expired. SessionMessage and SignSessionMessage
 * build the JSON text of a session and its HMAC; the remaining functions call the server's
 * functions on the student's own connection.
 */
#include "store/offline_login.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "store/database.h"
#include "store/outbox.h"
#include "store/practice_schema.h"
#include "store/session_stats_store.h"

namespace {

// Slow enough that trying passwords against a stolen file costs, quick enough at a login.
constexpr int kRounds = 200'000;
// The 12-byte nonce is the standard GCM IV length, which Seal and Open use because no other length
// is set. The tag is GCM's full 16 bytes.
constexpr int kSaltBytes = 16, kNonceBytes = 12, kTagBytes = 16;

// RAND_bytes returns 1 only on success; on any other result this throws instead of returning the
// buffer unfilled.
QByteArray RandomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1)
        throw DatabaseError(QStringLiteral("本机无法生成随机数，离线登录的凭证没有保存"));
    return out;
}

// 64 bytes: the first half is the check value kept in the file, the second the key the grant
// is encrypted under.
QByteArray SlowHash(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray p = password.toUtf8();
    QByteArray out(64, Qt::Uninitialized);
    // A single call yields all 64 bytes. The caller supplies the round count, so a check can use
    // the count stored with the row.
    PKCS5_PBKDF2_HMAC(p.constData(), int(p.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                      int(salt.size()), rounds, EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// The encrypted grant is bound to whose it is and to its number.
QByteArray GrantContext(const QString& userClass, const QString& userName, qint64 id)
{
    // The newlines keep the fields apart: ("a", "bc", 1) gives "a\nbc\n1" and ("ab", "c", 1) gives
    // "ab\nc\n1", which differ, so a grant sealed for one student does not open as another's.
    return (userClass + QLatin1Char('\n') + userName + QLatin1Char('\n') + QString::number(id)).toUtf8();
}

// The result is nonce, then ciphertext of the same length as plain, then tag: a 32-byte secret
// seals to 12 + 32 + 16 = 60 bytes. Each call draws a fresh nonce. The aad is authenticated but
// not stored, so Open must be given the same value.
QByteArray Seal(const QByteArray& key, const QByteArray& aad, const QByteArray& plain)
{
    const QByteArray nonce = RandomBytes(kNonceBytes);
    QByteArray out(plain.size() + kTagBytes, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, done = 0;
    // The first init selects the cipher and the second sets the 32-byte key and the nonce. An
    // update with a null output buffer feeds the additional authenticated data.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                                reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1;
    done = n;
    // With GCM the final step adds no ciphertext, but it must run before the tag can be read. The
    // tag is written at offset plain.size(), right after the ciphertext.
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + done, &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw DatabaseError(QStringLiteral("本机无法加密离线登录的凭证"));
    return nonce + out;
}

// Reverses Seal's layout. Input shorter than 28 bytes gives nullopt; so does a wrong key (a wrong
// password), any altered byte or a different context, because each of these fails the tag check in
// the final step.
std::optional<QByteArray> Open(const QByteArray& key, const QByteArray& aad, const QByteArray& sealed)
{
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray nonce = sealed.left(kNonceBytes);
    const QByteArray body = sealed.mid(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray out(body.size(), Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    // The expected tag must be set before DecryptFinal, which is where GCM checks it; until that
    // succeeds the contents of out are not returned.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size())) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(body.constData()), int(body.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &n) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return out;
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void MakeTable(const Database& local)
{
    // The practice file's schema has it: a file that could not be upgraded when it was opened.
    if (!local.hasTable(QStringLiteral("离线登录")))
        AddMissingPracticeSchema(local);
}

}   // namespace

// The server function returns the key as hex and the expiry as epoch seconds. value(0) instead of
// [0] means an empty result does not index out of range.
UploadGrant RequestUploadGrant(const Database& own)
{
    const Row r = own.query(QStringLiteral("SELECT grant_id, encode(grant_key, 'hex'), "
                                           "extract(epoch FROM expires)::bigint FROM keyvora_upload_grant()"))
                      .rows.value(0);
    UploadGrant g{r.value(0).toLongLong(), QByteArray::fromHex(r.value(1).toString().toLatin1()),
                  QDateTime::fromSecsSinceEpoch(r.value(2).toLongLong())};
    // A grant with no valid number, or with a key of any length but 32 bytes, is refused instead
    // of being kept.
    if (g.id <= 0 || g.secret.size() != 32)
        throw DatabaseError(QStringLiteral("班级服务器给的上传凭证不完整"), DatabaseFailure::Other);
    return g;
}

void LearnOfflineLogin(const Database& local, const QString& userClass, const QString& userName,
                       const QString& password, const std::optional<UploadGrant>& grant)
{
    // A new salt at every online login changes the stored check value even when the password is
    // the same.
    const QByteArray salt = RandomBytes(kSaltBytes);
    const QByteArray hash = SlowHash(password, salt, kRounds);
    // With no grant these stay null and are stored as NULL; CheckOfflineLogin then reports Checked
    // with no grant.
    QVariant grantId, expires, sealed;
    if (grant) {
        grantId = grant->id;
        expires = grant->expires.toSecsSinceEpoch();
        // Only the hash's first half goes into the file, so the second half, the sealing key,
        // cannot be taken from the file without the password.
        sealed = QString::fromLatin1(Seal(hash.right(32), GrantContext(userClass, userName, grant->id), grant->secret).toHex());
    }
    // Creating the table and inserting share one write transaction, so a failed insert leaves no
    // half-made change behind.
    InWriteTransaction(local, [&] {
        MakeTable(local);
        local.execute(QStringLiteral("INSERT OR REPLACE INTO 离线登录 (班级, 姓名, 盐, 轮数, 校验, 许可号, 许可到期, 许可) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {userClass, userName, QString::fromLatin1(salt.toHex()), kRounds,
                       QString::fromLatin1(hash.left(32).toHex()), grantId, expires, sealed});
    });
}

// The result stays Unknown when there is no table, no row or a round count below 10,000; Wrong
// when the check value differs; otherwise Checked, with a grant only when one was stored, has not
// expired and opens.
OfflineLogin CheckOfflineLogin(const Database& local, const QString& userClass, const QString& userName,
                               const QString& password, const QDateTime& now)
{
    OfflineLogin out;
    if (!local.hasTable(QStringLiteral("离线登录")))
        return out;
    const QueryResult q = local.query(QStringLiteral("SELECT 盐, 轮数, 校验, 许可号, 许可到期, 许可 FROM 离线登录 "
                                                     "WHERE 班级 = ? AND 姓名 = ?"),
                                      {userClass, userName});
    if (q.rows.isEmpty())
        return out;
    const Row& r = q.rows[0];
    const int rounds = r.value(1).toInt();
    if (rounds < 10'000)
        return out;   // not what this program writes: as if never learned
    // The row's own salt and round count are used, so a row written with another round count still
    // checks correctly.
    const QByteArray hash = SlowHash(password, QByteArray::fromHex(r.value(0).toString().toLatin1()), rounds);
    if (!SameBytes(hash.left(32), QByteArray::fromHex(r.value(2).toString().toLatin1()))) {
        out.check = OfflineLogin::Check::Wrong;
        return out;
    }
    out.check = OfflineLogin::Check::Checked;
    if (r.value(3).isNull() || r.value(5).isNull())
        return out;
    const qint64 id = r.value(3).toLongLong();
    const QDateTime expires = QDateTime::fromSecsSinceEpoch(r.value(4).toLongLong());
    // An expiry equal to now counts as ended.
    if (expires <= now)
        return out;
    // When the sealed grant does not open, the login remains Checked but carries no grant.
    if (const std::optional<QByteArray> secret =
            Open(hash.right(32), GrantContext(userClass, userName, id), QByteArray::fromHex(r.value(5).toString().toLatin1())))
        out.grant = UploadGrant{id, *secret, expires};
    return out;
}

// The array's order is fixed: 0 id, 1 class, 2 name, 3 drill name, 9 recorded on, 13 score, then
// five figures at 14 to 18 and three lists at 19 to 21. ReadPendingSessions reads positions 3, 9
// and 13.
QString SessionMessage(const OutboxSession& s)
{
    const HistoryRecord& r = s.record;
    QJsonArray a{s.id, r.userClass, r.userName, r.drillName, r.module, r.rangeName, r.difficulty, r.intDigits,
                 r.decDigits, r.recordedOn, r.duration, r.rightCount, r.wrongCount, r.score};
    const QVariantList figures = SessionStatisticsArguments(s.statistics);
    // The figures as the insert function's arguments; the three key lists as JSON arrays.
    for (int i = 0; i < 5; ++i)
        a.append(figures.value(i).isNull() ? QJsonValue() : QJsonValue::fromVariant(figures.value(i)));
    for (int i = 5; i < 8; ++i) {
        QJsonArray list;
        if (!figures.value(i).isNull()) {
            const QString text = figures.value(i).toString();
            const QString inner = text.mid(1, text.size() - 2);
            for (QString item : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (item.startsWith(QLatin1Char('"')))
                    item = item.mid(1, item.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                // List 5 keeps its items as text, while lists 6 and 7 become integers; an item
                // that is not a number becomes 0.
                list.append(i == 5 ? QJsonValue(item) : QJsonValue(item.toLongLong()));
            }
            a.append(list);
        } else {
            a.append(QJsonValue());
        }
    }
    // Compact output, so the text that is signed is exactly the text that is sent.
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The HMAC key is the SHA-256 of the grant's secret, the same key the server holds; the 32-byte
// HMAC covers the message's UTF-8 bytes.
QByteArray SignSessionMessage(const QByteArray& grantSecret, const QString& message)
{
    unsigned char key[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(grantSecret.constData()), size_t(grantSecret.size()), key);
    const QByteArray m = message.toUtf8();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha256(), key, int(sizeof key), reinterpret_cast<const unsigned char*>(m.constData()), size_t(m.size()),
         mac, &n);
    return QByteArray(reinterpret_cast<const char*>(mac), int(n));
}

QVector<PendingSession> ReadPendingSessions(const Database& own)
{
    QVector<PendingSession> pending;
    for (const Row& r : own.query(QStringLiteral("SELECT pending_id, message FROM keyvora_pending_mine()")).rows) {
        // The message as SessionMessage made it.
        const QJsonArray m = QJsonDocument::fromJson(r.value(1).toString().toUtf8()).array();
        // Positions 9, 3 and 13 are where SessionMessage put recordedOn, drillName and score.
        pending.push_back({r.value(0).toLongLong(), m.at(9).toString(), m.at(3).toString(), m.at(13).toDouble()});
    }
    return pending;
}

void DecidePendingSession(const Database& own, qint64 id, bool accept)
{
    // The function's result is not read; a failure reaches the caller as the DatabaseError that
    // query throws.
    own.query(QStringLiteral("SELECT keyvora_pending_decide(?, ?)"), {id, accept});
}
