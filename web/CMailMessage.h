#pragma once

// One e-mail message as the forwarding path builds it: sender (address and optional name), one or
// more recipients, a subject, text parts and raw attachments. Header values never carry a line
// break (CR and LF are dropped as they are set) and non-ASCII header text is sent as RFC 2047
// encoded words, so text from a web page can neither add headers nor break the message.

#include <ctime>
#include <string>
#include <vector>

// The recipient check made before anything is sent: not valid when the address starts with "@",
// ends with ".", has no "@" or no ".", or its last "." comes before its first "@"; also not valid
// with white space, a control character or one of "<>,;\"()" in it, which would let the address
// change the mail transaction or the headers.
bool IsValidMailAddress(const std::string& address);

// `text` with every CR and LF removed.
std::string StripLineBreaks(const std::string& text);

// Header text as it goes on the wire: printable ASCII stands as it is; anything else becomes UTF-8
// encoded words ("=?UTF-8?B?...?="), each at most 75 characters, separated by single spaces on one
// line, never splitting a character. Line breaks are dropped first.
std::string EncodeHeaderText(const std::string& text);

// A moment as a message's "Date:" header gives it: "Sun, 13 Dec 2026 07:02:24 +0000" (English day and
// month names whatever the locale, universal time).
std::string FormatMailDate(std::time_t when);

class CMailMessage
{
public:
    // The message is dated now and gets an identifier no other message has.
    CMailMessage();

    struct Part
    {
        std::string data;
        std::string contentType; // with its charset for text parts
        std::string fileName;    // attachments only
        bool attachment = false;
    };

    void SetSender(const std::string& address) { m_sender = StripLineBreaks(address); }
    void SetSenderName(const std::string& name) { m_senderName = StripLineBreaks(name); }
    void AddRecipient(const std::string& address) { m_recipients.push_back(StripLineBreaks(address)); }
    void SetSubject(const std::string& subject) { m_subject = StripLineBreaks(subject); }
    // A UTF-8 text part, in the order added.
    void AddText(const std::string& text);
    // Bytes attached base64-encoded under a display name and a content type.
    void AttachRaw(const std::string& data, const std::string& fileName, const std::string& contentType);

    const std::string& GetSender() const { return m_sender; }
    const std::string& GetSenderName() const { return m_senderName; }
    const std::vector<std::string>& GetRecipients() const { return m_recipients; }
    const std::string& GetSubject() const { return m_subject; }
    const std::vector<Part>& GetParts() const { return m_parts; }

    std::time_t GetDate() const { return m_date; }
    // "<unique@domain>", the domain taken from the sender's address.
    std::string GetMessageId() const;

    // The header lines the message goes with ("Date:", "Message-ID:", "From:", "To:", "Subject:"),
    // encoded; the MIME structure's own headers come with the parts.
    std::vector<std::string> BuildHeaders() const;

private:
    std::time_t m_date;
    std::string m_uniquePart; // the identifier's left-hand side
    std::string m_sender;
    std::string m_senderName;
    std::vector<std::string> m_recipients;
    std::string m_subject;
    std::vector<Part> m_parts;
};
