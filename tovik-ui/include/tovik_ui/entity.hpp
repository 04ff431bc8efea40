#pragma once

// Entities: values owned by strong handles and reachable through weak ones. An
// entity lives while any strong handle does; a weak handle then upgrades to
// nothing.

#include <cstdint>
#include <memory>
#include <optional>

namespace tovik_ui {

using EntityId = std::uint64_t;

template <class T>
struct EntityCell {
    EntityId id;
    T value;
};

template <class T>
class WeakEntity;

template <class T>
class Entity {
  public:
    Entity() = default;
    explicit Entity(std::shared_ptr<EntityCell<T>> cell) : cell_(std::move(cell)) {}

    EntityId id() const { return cell_ ? cell_->id : 0; }
    // The value, read only: it changes through App::update, which tells its
    // observers and asks for a frame.
    const T& get() const { return cell_->value; }
    const T* operator->() const { return &cell_->value; }
    explicit operator bool() const { return static_cast<bool>(cell_); }
    WeakEntity<T> downgrade() const;
    void reset() { cell_.reset(); }
    const std::shared_ptr<EntityCell<T>>& cell() const { return cell_; }

  private:
    std::shared_ptr<EntityCell<T>> cell_;
};

template <class T>
class WeakEntity {
  public:
    WeakEntity() = default;
    explicit WeakEntity(const std::shared_ptr<EntityCell<T>>& cell)
        : cell_(cell), id_(cell ? cell->id : 0) {}

    EntityId id() const { return id_; }
    bool expired() const { return cell_.expired(); }
    std::optional<Entity<T>> upgrade() const {
        auto strong = cell_.lock();
        if (!strong) return std::nullopt;
        return Entity<T>(std::move(strong));
    }

  private:
    std::weak_ptr<EntityCell<T>> cell_;
    EntityId id_ = 0;
};

template <class T>
WeakEntity<T> Entity<T>::downgrade() const {
    return WeakEntity<T>(cell_);
}

// Ends a subscription or an observation when dropped, unless detached.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<bool> active) : active_(std::move(active)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& o) noexcept {
        end();
        active_ = std::move(o.active_);
        return *this;
    }
    ~Subscription() { end(); }
    void detach() { active_.reset(); }
    void end() {
        if (active_) *active_ = false;
        active_.reset();
    }

  private:
    std::shared_ptr<bool> active_;
};

}  // namespace tovik_ui
