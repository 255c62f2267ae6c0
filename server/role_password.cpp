/*
 * Derives, creates and checks salted password hashes for roles. hashRolePassword stores the salt
 * and iteration count beside the hash, and rolePasswordMatches repeats the derivation with those
 * stored values, so changing the count for new secrets leaves old ones usable. requireRolePassword
 * turns a failed check into an exception.
 */
#include "role_password.h"

#include "db/error.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace kv::server {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // One block of output (32 bytes) is all a password check needs.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // PBKDF2 appends the block number, 1 in big-endian form, after the salt. The explicit length
    // is needed because the literal begins with a zero byte.
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    // The first round is done above, so 3 iterations give u1 ^ u2 ^ u3.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

RoleSecret hashRolePassword(const QString& password, int iterations)
{
    RoleSecret s;
    s.salt.resize(16);
    // Four 32-bit values fill exactly the 16 bytes; change both numbers together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(s.salt.data()), 4);
    s.iterations = iterations;
    s.hash = pbkdf2Sha256(password.toUtf8(), s.salt, iterations);
    return s;
}

bool rolePasswordMatches(const QString& password, const RoleSecret& secret)
{
    if (secret.iterations <= 0 || secret.hash.isEmpty())
        return false;
    const QByteArray h = pbkdf2Sha256(password.toUtf8(), secret.salt, secret.iterations);
    if (h.size() != secret.hash.size())
        return false;
    // Collects differences over all bytes, so the loop's length doesn't depend on where the first
    // mismatch lies.
    unsigned char diff = 0;
    for (int i = 0; i < h.size(); ++i)
        diff |= static_cast<unsigned char>(h[i] ^ secret.hash[i]);
    return diff == 0;
}

void requireRolePassword(const QString& name, const QString& password, const std::optional<RoleSecret>& secret)
{
    if (!secret)
        throw db::DatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(name));
    if (!rolePasswordMatches(password, *secret))
        throw db::DatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(name));
}

} // namespace kv::server
