#pragma once

#include <exception>

// Thrown while reading a record whose stored version (or sub-format number) is
// newer than the code knows. Carries no data; the code that opened the stream
// catches it and tells the user that the file comes from a newer program.
class WrongVersionException : public std::exception
{
public:
    WrongVersionException() = default;
    WrongVersionException(const WrongVersionException&) = default;
    WrongVersionException& operator=(const WrongVersionException&) = default;
    ~WrongVersionException() override = default;

    const char* what() const noexcept override { return "WrongVersionException"; }
};
