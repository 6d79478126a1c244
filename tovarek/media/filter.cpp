#include "media/filter.h"

#include "media/av_player.h"

namespace tqav {

Filter::Filter(QObject *parent)
    : QObject(parent)
{ }

Filter::~Filter()
{
    uninstall();
}

bool Filter::installTo(AVPlayer *player)
{
    if (!player)
        return false;
    if (player_ == player)
        return true;
    uninstall();
    if (!player->installFilter(this))
        return false;
    player_ = player;
    // A filter is often the player's own child: the player's QObject part
    // deletes it after the AVPlayer part is gone, so the filter must have
    // forgotten the player by then. destroyed() comes before the children go.
    connect(
        player, &QObject::destroyed, this, [this] { player_ = nullptr; }, Qt::DirectConnection);
    return true;
}

bool Filter::uninstall()
{
    if (!player_)
        return false;
    AVPlayer *player = player_;
    player_ = nullptr;
    disconnect(player, &QObject::destroyed, this, nullptr);
    return player->uninstallFilter(this);
}

} // namespace tqav
