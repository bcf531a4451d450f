// The current wall-clock time in milliseconds since 1970 as decimal text
// (13 digits for present-day times), from the platform clock.
#ifndef TALLYHAWK_ENV_NOW_MS_STRING_H
#define TALLYHAWK_ENV_NOW_MS_STRING_H

#include <string>

std::u16string NowMsString();
// The same text as UTF-8 into `out`, replacing its contents.
void NowMsUtf8(std::string& out);

#endif
