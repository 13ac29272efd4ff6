// Test helper: turns a case's title into a GoogleTest name, so that tables of
// cases read as sentences and still show which row failed.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

struct case_name {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    std::string name;
    for (const char* p = param.param.title; *p != '\0'; ++p) {
      name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
    }
    return name;
  }
};
