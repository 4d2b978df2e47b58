/*
 * Move-only owner of one Qt connection: a move empties the source, so only the final holder's
 * destructor disconnects.
 */
#pragma once

#include <QMetaObject>
#include <QObject>

// A subscription lasts as long as its token is held; dropping the token ends it.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(QMetaObject::Connection connection) : m_connection(std::move(connection))
    {}
    Subscription(Subscription &&other) noexcept
        : m_connection(std::exchange(other.m_connection, {}))
    {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            // Overwriting the handle alone would leave the old slot connected.
            cancel();
            m_connection = std::exchange(other.m_connection, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    // On an empty or already ended connection this does nothing, so the destructor can follow an
    // explicit cancel().
    void cancel() { QObject::disconnect(m_connection); }

private:
    QMetaObject::Connection m_connection;
};
