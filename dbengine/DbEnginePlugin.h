#pragma once

// The exports of a database-engine plug-in ("dbKestrel.so" in the program's engines folder), looked
// up by name with dlsym: the plug-in defines them, the Database preferences page calls them.

class CDbEngineBase;
class CDiskFile;

extern "C"
{
    // Sets *flags to the engine's capability bits (bit 0: takes a user name, bit 1: takes a
    // password) and returns the engine's description, owned by the library.
    typedef const char* (*PfnGetInfo)(int* flags);
    // A new engine object for a database (`location` a folder holding `databaseFile`, or the file
    // itself); null only when memory runs out. The caller deletes it through its virtual destructor
    // while the library is still loaded.
    typedef CDbEngineBase* (*PfnInitByPath)(const CDiskFile* location, const char* databaseFile,
                                            const char* user, const char* password);
}
