#include "quillet/core/password.h"

#include "platform/passwordformat.h"
#include "quillet/core/errors.h"

#include <sodium.h>

#include <algorithm>

namespace password {
namespace {

static_assert(passwordformat::kPasses == crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE);
static_assert(passwordformat::kMemoryKiB * 1024ULL == crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE);

void initSodium()
{
    // Idempotent; it can only fail when the system offers no random source at all.
    if (sodium_init() < 0)
        throw QuilletError(QStringLiteral("无法初始化密码库"));
}

} // namespace

QString hash(const QString& typed)
{
    if (typed.isEmpty())
        return QString(QLatin1String(""));
    initSodium();
    const QByteArray bytes = typed.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              passwordformat::kPasses, size_t(passwordformat::kMemoryKiB) * 1024,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw QuilletError(QStringLiteral("无法生成密码散列"));
    return QString::fromLatin1(out);
}

bool isOwnHash(const QString& stored)
{
    return passwordformat::isOwnHash(stored);
}

bool verify(const QString& typed, const QString& stored)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    // A hash with other parameters was not made here; checking it could take any time and memory.
    if (!isOwnHash(stored))
        return false;
    initSodium();
    const QByteArray hashText = stored.toLatin1();
    if (hashText.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    std::copy(hashText.cbegin(), hashText.cend(), buffer);
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(buffer, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace password
