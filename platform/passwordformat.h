#pragma once

#include <QStringView>

// The stored form of the start-up password: an Argon2id string made with the program's own
// parameters. Both programs hold a stored text to it before they trust it, so that a file from
// elsewhere cannot make a check take gigabytes or hours.
namespace passwordformat {

// The parameters every hash of ours is made with (libsodium's interactive limits).
inline constexpr int kMemoryKiB = 65536;
inline constexpr int kPasses = 2;
inline constexpr int kLanes = 1;

// True for "$argon2id$v=19$m=65536,t=2,p=1$<22 base64 salt>$<43 base64 hash>".
bool isOwnHash(QStringView stored);

} // namespace passwordformat
