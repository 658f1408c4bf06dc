#pragma once

// The frame's message handlers and commands, one group per concern, each concern declaring its own
// in a header of its folder. A new concern adds one call in RegisterFrameHandlers; messages and
// commands that no group registers are ignored and greyed.

class CMainFrameCore;

// Registers the handlers of every concern of this layer with `frame`. The Language menu's are
// registered by the window layer once its language object exists (RegisterLanguageHandlers).
void RegisterFrameHandlers(CMainFrameCore& frame);
