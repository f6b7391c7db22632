/*
 * Accepts a stored password text only when it has the exact shape of the program's own Argon2id
 * strings.
 */
#include "platform/passwordformat.h"

#include <QLatin1String>
#include <QString>

namespace passwordformat {
namespace {

bool isBase64(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' ||
              u == u'/'))
            return false;
    }
    return true;
}

} // namespace

bool isOwnHash(QStringView stored)
{
    const QString prefix = QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=%3$").arg(kMemoryKiB).arg(kPasses).arg(kLanes);
    constexpr qsizetype kSalt = 22; // 16 bytes
    constexpr qsizetype kHash = 43; // 32 bytes
    // The length check comes first: with the prefix for m=65536,t=2,p=1, the text must be that
    // prefix, 22 salt characters, one '$' and 43 hash characters, all unpadded base64 with no '='.
    if (stored.size() != prefix.size() + kSalt + 1 + kHash || !stored.startsWith(prefix))
        return false;
    const QStringView salt = stored.mid(prefix.size(), kSalt);
    const QStringView hash = stored.mid(prefix.size() + kSalt + 1);
    return stored[prefix.size() + kSalt] == QLatin1Char('$') && isBase64(salt) && isBase64(hash);
}

} // namespace passwordformat
