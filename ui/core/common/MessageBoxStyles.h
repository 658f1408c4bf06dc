#pragma once

// The message-box styles and answers the frame's prompts use, with the values of the flags the
// rest of the system is written against (see foundation/IMessageBoxPort.h for OK and the error
// icon).

#include "foundation/desktop/IMessageBoxPort.h"

constexpr unsigned kMessageBoxYesNo = 0x00000004;
constexpr unsigned kMessageBoxIconQuestion = 0x00000020;
constexpr unsigned kMessageBoxIconWarning = 0x00000030;
constexpr unsigned kMessageBoxIconInformation = 0x00000040;
constexpr unsigned kMessageBoxButtonMask = 0x0000000F;
constexpr unsigned kMessageBoxIconMask = 0x000000F0;

constexpr int kMessageBoxResultCancel = 2;
constexpr int kMessageBoxResultYes = 6;
constexpr int kMessageBoxResultNo = 7;
