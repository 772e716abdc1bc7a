-- Run once on vexlot.events and vexlot.hints tables made before installs were known (without
-- install_id, app_version, platform): adds the install's columns, empty in the rows it already holds, then run
-- events.sql for the tables it adds. A table made by the current events.sql has them already
-- (the statements then fail: the column exists).
ALTER TABLE vexlot.events ADD COLUMN install_id String DEFAULT '';
ALTER TABLE vexlot.events ADD COLUMN app_version String DEFAULT '';
ALTER TABLE vexlot.events ADD COLUMN platform String DEFAULT '';
ALTER TABLE vexlot.hints ADD COLUMN install_id String DEFAULT '';
ALTER TABLE vexlot.hints ADD COLUMN app_version String DEFAULT '';
ALTER TABLE vexlot.hints ADD COLUMN platform String DEFAULT '';
