#pragma once

#include <QString>

// The start-up password is kept as a salted slow hash (an Argon2id string), never as typed.
namespace password {

// An Argon2id string for this password. An empty password gives the empty text: no password.
// Throws QuilletError when the hash cannot be made (out of memory).
QString hash(const QString& typed);

// True when stored is a hash this program made, with its own parameters, so it can be checked.
bool isOwnHash(const QString& stored);

// True when typed is the password stored. An empty stored text is no password and matches only
// the empty input; any other stored text must be one of our own hashes (isOwnHash) and verify.
bool verify(const QString& typed, const QString& stored);

} // namespace password
