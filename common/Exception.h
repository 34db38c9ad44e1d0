#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// The one exception type of the program: a message for the user, nothing else.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    // The message as shown to the user.
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
