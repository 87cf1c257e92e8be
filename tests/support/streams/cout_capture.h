// What the code under test writes to std::cout, collected while a CoutCapture lives.
#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

class CoutCapture {
public:
    CoutCapture() : saved(std::cout.rdbuf(text.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(saved); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* saved;
};
