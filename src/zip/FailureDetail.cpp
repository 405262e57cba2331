/*
 * Keeps one message and its reason at a time, and each note replaces both. A lookup with any other
 * message gets a shared empty string.
 */
#include "zip/FailureDetail.h"

void FailureDetail::note(const std::string& message, const std::exception& cause)
{
    message_ = message;
    reason_ = cause.what();
}

const std::string& FailureDetail::reasonFor(const std::string& message) const
{
    static const std::string none;
    return message == message_ ? reason_ : none;
}

void FailureDetail::clear()
{
    message_.clear();
    reason_.clear();
}
