#pragma once

// Something a build of the program adds to it around the main window (the test build adds its
// script hook; the shipped program adds nothing). The program's main hands the application a
// factory; the application calls it once the main window exists.

#include <memory>

class CMainFrame;
struct CShutdownReport;

class IAppExtension
{
public:
    virtual ~IAppExtension() = default;
    // The main window has shut down; the extension lives on until the application exits.
    virtual void OnFrameClosed(const CShutdownReport& report) = 0;
};

// Null when the extension chooses not to run (e.g. its environment does not ask for it).
using AppExtensionFactory = std::unique_ptr<IAppExtension> (*)(CMainFrame& frame);
