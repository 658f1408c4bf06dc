-- The template list database ("default.mdb"): every new list is a copy of it.
--
-- The feed store reads rows with "select *" and takes the columns by position, so the column
-- order of each table is fixed; add a column only at a table's end. Texts have no size limit
-- (feeds carry long links and titles) and compare without regard to case, as the Jet files
-- these lists were designed for do, unique keys included. Every column an INSERT of the store
-- leaves out has a default: texts '', numbers and flags 0.

CREATE TABLE channel (
    feed          TEXT COLLATE NOCASE DEFAULT '',  -- 0  feed URL, the channel's key everywhere
    description   TEXT COLLATE NOCASE DEFAULT '',  -- 1
    title         TEXT COLLATE NOCASE DEFAULT '',  -- 2
    copyright     TEXT COLLATE NOCASE DEFAULT '',  -- 3
    generator     TEXT COLLATE NOCASE DEFAULT '',  -- 4
    [language]    TEXT COLLATE NOCASE DEFAULT '',  -- 5
    lastbuilddate TEXT COLLATE NOCASE DEFAULT '',  -- 6  as the feed gives it
    ttl           INTEGER DEFAULT 0,               -- 7  minutes; 0 when the feed gives none
    webmaster     TEXT COLLATE NOCASE DEFAULT '',  -- 8
    attributes    INTEGER DEFAULT 0,               -- 9  bit 0 archive pages, bit 1 download enclosures
    [image]       BOOLEAN NOT NULL DEFAULT 0,      -- 10 an image row exists
    icon          BOOLEAN NOT NULL DEFAULT 0,      -- 11 an icon row exists
    -- Null until the first refresh: a new subscription has never been refreshed, and the feed
    -- store counts such a channel as due.
    lastupdate    DATETIME DEFAULT NULL            -- 12
);
CREATE INDEX channel_feed ON channel (feed);

CREATE TABLE item (
    id          INTEGER PRIMARY KEY AUTOINCREMENT, -- 0  insertion order, never reused
    title       TEXT COLLATE NOCASE DEFAULT '',    -- 1
    link        TEXT COLLATE NOCASE,               -- 2  the item's key (unique index below)
    description TEXT COLLATE NOCASE DEFAULT '',    -- 3
    pubdate     TEXT COLLATE NOCASE DEFAULT '',    -- 4
    author      TEXT COLLATE NOCASE DEFAULT '',    -- 5
    category    TEXT COLLATE NOCASE DEFAULT '',    -- 6
    subject     TEXT COLLATE NOCASE DEFAULT '',    -- 7
    attributes  INTEGER DEFAULT 0,                 -- 8  0 ordinary, 1 keep, -1 hidden
    enclosure   BOOLEAN NOT NULL DEFAULT 0,        -- 9  an enclosure row exists
    feed        TEXT COLLATE NOCASE DEFAULT '',    -- 10 the channel's feed URL
    content     LONGTEXT COLLATE NOCASE DEFAULT '',-- 11 memo
    createdate  DATE DEFAULT (date('now', 'localtime')), -- 12 day of insertion
    readstatus  INTEGER DEFAULT 0                  -- 13 0 unread, 1 read
);
CREATE UNIQUE INDEX item_link ON item (link);
-- Serves the loads and purges by feed as well as the unread counts.
CREATE INDEX item_feed_readstatus ON item (feed, readstatus);

CREATE TABLE enclosure (
    feed      TEXT COLLATE NOCASE DEFAULT '',      -- 0  the item's link, not the channel's feed
    link      TEXT COLLATE NOCASE,                 -- 1  enclosure URL (unique index below)
    length    INTEGER DEFAULT 0,                   -- 2  bytes
    type      TEXT COLLATE NOCASE DEFAULT '',      -- 3  media type
    localfile TEXT COLLATE NOCASE DEFAULT ''       -- 4  downloaded file name, '' when none
);
CREATE UNIQUE INDEX enclosure_link ON enclosure (link);
CREATE INDEX enclosure_feed ON enclosure (feed);

CREATE TABLE [image] (
    feed        TEXT COLLATE NOCASE DEFAULT '',    -- 0
    link        TEXT COLLATE NOCASE DEFAULT '',    -- 1
    title       TEXT COLLATE NOCASE DEFAULT '',    -- 2
    description TEXT COLLATE NOCASE DEFAULT '',    -- 3
    url         TEXT COLLATE NOCASE DEFAULT '',    -- 4
    width       INTEGER DEFAULT 0,                 -- 5
    height      INTEGER DEFAULT 0                  -- 6
);
CREATE INDEX image_feed ON [image] (feed);

CREATE TABLE icon (
    feed      TEXT COLLATE NOCASE DEFAULT '',      -- 0
    link      TEXT COLLATE NOCASE DEFAULT '',      -- 1  favicon URL
    localfile TEXT COLLATE NOCASE DEFAULT ''       -- 2  file name in the icons folder
);
CREATE INDEX icon_feed ON icon (feed);
