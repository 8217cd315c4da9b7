// TestEnvVar: an environment variable set (or unset, for a null value) for the life of the
// object; the old value, or its absence, is put back at the end.
#pragma once

#include <cstdlib>
#include <string>

class TestEnvVar
{
  public:
    TestEnvVar(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TestEnvVar()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    TestEnvVar(const TestEnvVar&) = delete;
    TestEnvVar& operator=(const TestEnvVar&) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};
