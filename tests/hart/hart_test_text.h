// Expected texts are written in UTF-8 like the tables; the record carries
// them in its own encoding, so tests compare through the same conversion.
#ifndef ORVEL_TESTS_HART_TEST_TEXT_H
#define ORVEL_TESTS_HART_TEST_TEXT_H

#include <string>

#include "link/hart/hart_record_text.h"

inline std::string RecordText(const std::string& utf8) {
    char buffer[512];
    orvel::HartRecordText(utf8.c_str(), buffer, sizeof buffer);
    return buffer;
}

#endif
