#include "dbengine/CDbEngineBase.h"

CDbEngineBase::CDbEngineBase() = default;

CDbEngineBase::~CDbEngineBase() = default;

bool CDbEngineBase::isOk() const
{
    return m_errorCode == DbErrNone;
}

bool CDbEngineBase::isConnected() const
{
    return m_connected;
}

int CDbEngineBase::getErrorCode() const
{
    return m_errorCode;
}

void CDbEngineBase::setError(int code)
{
    m_errorCode = code;
    m_errorText.Assign(code >= 0 && code < kDbErrorCodeCount ? g_dbErrorMessages[code] : "");
}

void CDbEngineBase::setError(int code, const CUtf8String& text)
{
    m_errorCode = code;
    m_errorText.Assign(text);
}

const CUtf8String& CDbEngineBase::getErrorText()
{
    // A code outside the table (none is set by this system) reads as no text rather than past it.
    const bool known = m_errorCode >= 0 && m_errorCode < kDbErrorCodeCount;
    m_errorText.Assign(known ? g_dbErrorMessages[m_errorCode] : "");
    return m_errorText;
}
