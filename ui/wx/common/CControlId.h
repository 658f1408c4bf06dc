#pragma once

// A control of a dialog: the number the resources know it by (they name it "ID" and the number, in
// the program's XRC files and in every language pack's translated copy) and the name code, error
// messages and the test scripts use for it.

struct CControlId
{
    unsigned number = 0;
    const char* name = "";
};
