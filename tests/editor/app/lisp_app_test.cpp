// lispedit headless: placeholder.
#include <gtest/gtest.h>
