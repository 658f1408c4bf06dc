#pragma once

// A process-wide port of the code below the window layer (message box, clipboard, credential
// prompt), installed for as long as this object lives: `Install` puts the port in place, and the
// destructor takes it back unless another one was installed since (`Installed` tells which one is).
// The owner makes it for its lifetime, so the port never outlives it and the next owner (a second
// frame, the next test) starts from the default.
//
//     CPortInstallation<IMessageBoxPort, SetMessageBoxPort, GetMessageBoxPort> messages(boxes);

template <typename Port, auto Install, auto Installed> class CPortInstallation
{
public:
    explicit CPortInstallation(Port& port) : m_port(&port) { Install(m_port); }
    ~CPortInstallation()
    {
        if (&Installed() == m_port)
            Install(nullptr);
    }
    CPortInstallation(const CPortInstallation&) = delete;
    CPortInstallation& operator=(const CPortInstallation&) = delete;

private:
    Port* m_port;
};
