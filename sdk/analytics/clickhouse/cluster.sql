-- The studio's tables over the two-shard cluster "vexlot" (sdk/analytics/clickhouse/node.xml).
--
-- Each node holds the tables of events.sql in the database vexlot_shard (the same statements with
-- vexlot_shard in place of vexlot); vexlot.events, vexlot.hints and vexlot.ad_revenue are
-- Distributed tables over both nodes' shard tables, so the game uploads to either node and queries
-- read every shard through the same names as on a single server. Rows are placed by install id:
-- all rows of one install, repeats included, land on one shard, where the ReplacingMergeTree folds
-- them and distinct counts per key stay exact. An insert is acknowledged once both shards' parts are written
-- (insert_distributed_sync in users.xml): with a shard down the insert fails and the client sends
-- the batch again later.
--
-- Statements are separated by ";" at the end of a line; run them in order, on every node.
CREATE DATABASE IF NOT EXISTS vexlot;
CREATE TABLE IF NOT EXISTS vexlot.events AS vexlot_shard.events
ENGINE = Distributed(vexlot, vexlot_shard, events, cityHash64(install_id));
CREATE TABLE IF NOT EXISTS vexlot.ad_revenue AS vexlot_shard.ad_revenue
ENGINE = Distributed(vexlot, vexlot_shard, ad_revenue, cityHash64(install_id));
CREATE TABLE IF NOT EXISTS vexlot.hints AS vexlot_shard.hints
ENGINE = Distributed(vexlot, vexlot_shard, hints, cityHash64(install_id));
