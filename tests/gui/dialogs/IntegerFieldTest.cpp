// The settings fields' check, without a dialog: the value scanned as scanf
// reads it (tst_dialogs has the scanning's table), then tested against the
// field's bounds, and the message of each refusal.

#include <gtest/gtest.h>

#include <climits>

#include "dialogs/IntegerField.h"

namespace {

TEST(IntegerFieldTest, ChecksTheValueAgainstTheBounds)
{
    const struct {
        const char* text;
        FieldError error;
        int value;
    } cases[] = {
        {"0", FieldError::None, 0},          {"255", FieldError::None, 255},     {" 17x", FieldError::None, 17},
        {"-1", FieldError::OutOfRange, -1},  {"256", FieldError::OutOfRange, 256},
        {"99999999999", FieldError::OutOfRange, INT_MAX},
        {"", FieldError::NotAnInteger, 0},   {"x1", FieldError::NotAnInteger, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldCheck check = CheckIntegerField(c.text, 0, 255);
        EXPECT_EQ(check.error, c.error);
        EXPECT_EQ(check.value, c.value);
    }
}

TEST(IntegerFieldTest, EachRefusalHasItsMessage)
{
    EXPECT_EQ(FieldErrorMessage(FieldError::None, 0, 8), "");
    EXPECT_EQ(FieldErrorMessage(FieldError::NotAnInteger, 0, 8), "Please enter an integer.");
    EXPECT_EQ(FieldErrorMessage(FieldError::OutOfRange, 0, 8), "Please enter an integer between 0 and 8.");
    EXPECT_EQ(FieldErrorMessage(FieldError::OutOfRange, -5, 1000), "Please enter an integer between -5 and 1000.");
}

} // namespace
