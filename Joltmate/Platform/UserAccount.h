#pragma once

#include <QString>

namespace UserAccount {

// The user's home folder as the password database records it; "" when it names none.
QString homeFolder();

} // namespace UserAccount
