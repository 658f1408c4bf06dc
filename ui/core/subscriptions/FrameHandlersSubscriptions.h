#pragma once

class CMainFrameCore;

// FrameHandlersSubscriptions.cpp: the subscription dialogs: New Subscription, a feed added to a list
// or its properties, News Watch nodes, Open URL, and a local feed file opened.
void RegisterSubscriptionHandlers(CMainFrameCore& frame);
