-- The studio's table of uploaded analytics events, in ClickHouse.
--
-- One row per event: the run that logged it (a random id per start of the game), its sequence
-- number in that run, its name and when it happened (milliseconds since 1970, UTC). Clients may
-- send a batch again when its answer was lost, so rows are keyed by (run_id, seq): the
-- ReplacingMergeTree folds repeats together in the background, and queries count distinct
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
    time Int64
)
ENGINE = ReplacingMergeTree()
PARTITION BY intDiv(time, 86400000 * 30)
ORDER BY (run_id, seq);

-- The studio's own tables, fed by rows the game records beside its analytics events
-- (sdk/analytics/studio.h): each row carries the run id and sequence number (shared with the
-- run's events) and the time, plus the table's own columns. Keyed and folded as the events are.
--
-- hints: one row per hint shown, with the level index it was shown in.
CREATE TABLE IF NOT EXISTS vexlot.hints
(
    run_id String,
    seq Int64,
    time Int64,
    level Int64
)
ENGINE = ReplacingMergeTree()
PARTITION BY intDiv(time, 86400000 * 30)
ORDER BY (run_id, seq);
