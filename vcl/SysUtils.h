#pragma once
// VCL's exception classes as standard C++ exceptions.
//
// A handler that throws does not end the program: the layer catches at
// every place where the window system calls into a handler and hands the
// exception to Application->HandleException, which runs
// TApplication::OnException or, when that is unset, shows the message in a
// box (MB_OK | MB_ICONSTOP, caption the application's title) through the
// dialog service. EAbort (Abort()) is the silent exception and shows nothing.
// Any std::exception works; these carry the message in UTF-16 as the forms
// write it.
#include <stdexcept>
#include "platform/UnicodeString.h"

namespace vcl {

class Exception : public std::runtime_error {
public:
    explicit Exception(UnicodeStringView message) : std::runtime_error(plat::ToUtf8(message)), m_message(message) {}
    const UnicodeString& Message() const { return m_message; }

private:
    UnicodeString m_message;
};

// Ends the current handler without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(u"") {}
};
[[noreturn]] inline void Abort()
{
    throw EAbort();
}

// A file that could not be opened or read.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that is no picture the layer can read.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// The text an exception shows: Message() of ours, what() (UTF-8) of any other.
UnicodeString ExceptionMessage(const std::exception& e);

} // namespace vcl
