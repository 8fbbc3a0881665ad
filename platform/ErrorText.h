#pragma once

// The reason behind a failed file operation, in the program's language: the
// user reads it inside a Russian message, so the usual reasons are Russian;
// the rare rest keep the system's own (English) text.

#include <string>

std::string ErrorText(int error);
