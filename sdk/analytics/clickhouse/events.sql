-- The studio's tables of uploaded analytics rows, in ClickHouse.
--
-- events: one row per event the game reported: the run that logged it (a random id per start of
-- the game), its sequence number in that run, its name and when it happened (milliseconds since
-- 1970, UTC), and where it came from: the install (a random id made at the first start, made anew
-- when the player withdraws consent), the game's version and its platform ("desktop" or "page").
-- Rows uploaded before installs were known have an empty install id, version and platform (a
-- table made then gets the columns from events_upgrade.sql, run once).
--
-- Clients may send a batch again when its answer was lost, so rows are keyed by (run_id, seq):
-- the ReplacingMergeTree folds repeats together in the background, and queries count distinct
-- (run_id, seq) (or read with FINAL) so a repeat that has not been folded yet still counts once.
-- Folding happens within a partition; a repeat is the same row, time included, so it always
-- lands in the partition of the row it repeats.
--
-- Statements are separated by ";" at the end of a line; run them in order.
CREATE DATABASE IF NOT EXISTS vexlot;
CREATE TABLE IF NOT EXISTS vexlot.events
(
    run_id String,
    seq Int64,
    name String,
    time Int64,
    install_id String DEFAULT '',
    app_version String DEFAULT '',
    platform String DEFAULT ''
)
ENGINE = ReplacingMergeTree()
PARTITION BY intDiv(time, 86400000 * 30)
ORDER BY (run_id, seq);
-- The studio's own tables, fed by rows the game records beside its analytics events
-- (sdk/analytics/studio.h): each row carries the run id and sequence number (shared with the
-- run's events), the time and the install, version and platform, plus the table's own columns.
-- Keyed and folded as the events are.
--
-- hints: one row per hint shown, with the level index it was shown in.
CREATE TABLE IF NOT EXISTS vexlot.hints
(
    run_id String,
    seq Int64,
    time Int64,
    install_id String DEFAULT '',
    app_version String DEFAULT '',
    platform String DEFAULT '',
    level Int64
)
ENGINE = ReplacingMergeTree()
PARTITION BY intDiv(time, 86400000 * 30)
ORDER BY (run_id, seq);
-- ad_revenue: one row per paid event of an ad: its format ("banner", "rectangle",
-- "interstitial", "rewarded", "app-open"), the value in micros of the currency, the currency
-- (ISO 4217), and the level index when the ad was paid for in a level (-1 elsewhere).
CREATE TABLE IF NOT EXISTS vexlot.ad_revenue
(
    run_id String,
    seq Int64,
    time Int64,
    install_id String,
    app_version String,
    platform String,
    format String,
    value_micros Int64,
    currency String,
    level Int64
)
ENGINE = ReplacingMergeTree()
PARTITION BY intDiv(time, 86400000 * 30)
ORDER BY (run_id, seq);
