-- The two server roles of a networked site and its database, on a new server. Run once by a
-- PostgreSQL superuser; running it again changes nothing that is already there:
--
--   psql -U postgres -v owner=tolvin_owner -v kiosk=tolvin_kiosk -v dbname=tolvin -f scripts/netdb-roles.sql
--
-- owner: owns the database and its schema. The administration PC uses it: it makes the tables on
--        its first start, converts, backs up and imports the roster.
-- kiosk: every kiosk PC logs in with it. It owns nothing; Tolvin, connected as the owner, grants
--        it what signing needs whenever it makes or converts the tables (see README), and a row
--        policy on PSIO lets it delete only the signs of the computer number its delete states
--        (a kiosk's own, from its list). All kiosks share the role, so this keeps a kiosk's list
--        from deleting another kiosk's signs; it does not stand against someone who holds the
--        kiosk password and states another number.
-- Give both a password afterwards (\password tolvin_owner) and keep it in each PC's .pgpass.
\set ON_ERROR_STOP on
\if :{?owner}
\else
  \set owner tolvin_owner
\endif
\if :{?kiosk}
\else
  \set kiosk tolvin_kiosk
\endif
\if :{?dbname}
\else
  \set dbname tolvin
\endif

select format('create role %I login', :'owner')
 where not exists (select from pg_roles where rolname = :'owner') \gexec
select format('create role %I login', :'kiosk')
 where not exists (select from pg_roles where rolname = :'kiosk') \gexec
select format('create database %I owner %I encoding ''UTF8'' template template0', :'dbname', :'owner')
 where not exists (select from pg_database where datname = :'dbname') \gexec

\connect :dbname
-- Nobody but the owner makes objects in the schema; the kiosk may only look into it.
select format('alter schema public owner to %I', :'owner') \gexec
revoke create on schema public from public;
select format('grant usage on schema public to %I', :'kiosk') \gexec
-- Case-insensitive text columns; made here because an owner without superuser rights may not.
create extension if not exists citext;
