#pragma once

#include <QByteArray>

// Private to platform/db: builders of the parameter blocks of attach, transaction and service
// calls (one-byte tags followed by length-prefixed or plain values).
namespace vorta::db::detail {

// A database or transaction parameter block.
class ParamBlock
{
public:
    explicit ParamBlock(char version) { m_data.append(version); }

    void flag(char tag) { m_data.append(tag); }
    // A string with a one-byte length; longer values are refused by the caller before.
    void string(char tag, const QByteArray& value)
    {
        m_data.append(tag);
        m_data.append(static_cast<char>(value.size()));
        m_data.append(value);
    }
    // A four-byte little-endian integer with its length byte.
    void integer(char tag, quint32 value)
    {
        m_data.append(tag);
        m_data.append(char(4));
        for (int i = 0; i < 4; ++i)
            m_data.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    void raw(const QByteArray& bytes) { m_data.append(bytes); }

    const QByteArray& bytes() const { return m_data; }
    const char* data() const { return m_data.constData(); }
    short size() const { return static_cast<short>(m_data.size()); }

private:
    QByteArray m_data;
};

// A service request block: an action byte, then tagged values (two-byte string lengths,
// four-byte numbers, plain flags).
class ServiceRequest
{
public:
    explicit ServiceRequest(char action) { m_data.append(action); }
    void flag(char tag) { m_data.append(tag); }
    void string(char tag, const QByteArray& value)
    {
        m_data.append(tag);
        m_data.append(static_cast<char>(value.size() & 0xff));
        m_data.append(static_cast<char>((value.size() >> 8) & 0xff));
        m_data.append(value);
    }
    void number(char tag, quint32 value)
    {
        m_data.append(tag);
        for (int i = 0; i < 4; ++i)
            m_data.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    const QByteArray& bytes() const { return m_data; }

private:
    QByteArray m_data;
};

} // namespace vorta::db::detail
