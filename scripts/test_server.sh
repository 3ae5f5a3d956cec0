#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the server tests, sourced by test.sh:
#   start_test_server   starts it and exports KEYVORA_TEST_SERVER (the administrator's
#                       connection string), KEYVORA_TEST_PGCTL, KEYVORA_TEST_PGDATA,
#                       KEYVORA_TEST_CA (its own certificate, for sslmode=verify-full against
#                       host 127.0.0.1) and KEYVORA_TEST_OTHER_CA (one that does not vouch for it);
#   stop_test_server    stops it and removes every file of it (also run by a trap).
# It listens on 127.0.0.1 only, on a port that was free when it started, and on a socket in
# its own folder, so two clones testing at once never meet. The tests run as root; the
# server's own programs run as the postgres user.

PG_BIN=/usr/lib/postgresql/15/bin
TEST_SERVER_DIR=""

stop_test_server() {
  if [ -n "$TEST_SERVER_DIR" ] && [ -d "$TEST_SERVER_DIR" ]; then
    runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$TEST_SERVER_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$TEST_SERVER_DIR"
  fi
  TEST_SERVER_DIR=""
}

start_test_server() {
  TEST_SERVER_DIR=$(mktemp -d /tmp/keyvora-test-server.XXXXXX)
  chmod 700 "$TEST_SERVER_DIR"
  chown postgres: "$TEST_SERVER_DIR"
  local password port
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  (umask 077 && printf '%s\n' "$password" > "$TEST_SERVER_DIR/pw" && chown postgres: "$TEST_SERVER_DIR/pw")
  runuser -u postgres -- "$PG_BIN/initdb" -D "$TEST_SERVER_DIR/data" -U postgres --pwfile="$TEST_SERVER_DIR/pw" \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$TEST_SERVER_DIR/initdb.log" 2>&1
  rm -f "$TEST_SERVER_DIR/pw"
  # TLS with a certificate of its own, and another authority's certificate that must not
  # vouch for it (the refused-certificate test).
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
    -keyout "$TEST_SERVER_DIR/data/server.key" -out "$TEST_SERVER_DIR/data/server.crt" >/dev/null 2>&1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Other authority" \
    -keyout "$TEST_SERVER_DIR/other.key" -out "$TEST_SERVER_DIR/other_ca.crt" >/dev/null 2>&1
  chown postgres: "$TEST_SERVER_DIR/data/server.key" "$TEST_SERVER_DIR/data/server.crt"
  chmod 600 "$TEST_SERVER_DIR/data/server.key"
  # A port free now; the server refuses to start when another took it meanwhile, and then a
  # second one is tried.
  for _ in 1 2 3; do
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    # In the cluster's own settings, so that a test that stops and starts it finds them again.
    cat >> "$TEST_SERVER_DIR/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$TEST_SERVER_DIR'
fsync = off
max_connections = 150
ssl = on
CONF
    if runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$TEST_SERVER_DIR/data" -l "$TEST_SERVER_DIR/server.log" -w \
         start >/dev/null; then
      export KEYVORA_TEST_SERVER="host=127.0.0.1 port=$port dbname=postgres user=postgres password=$password"
      export KEYVORA_TEST_PGDATA="$TEST_SERVER_DIR/data"
      export KEYVORA_TEST_OTHER_CA="$TEST_SERVER_DIR/other_ca.crt"
      export KEYVORA_TEST_CA="$TEST_SERVER_DIR/data/server.crt"
      export KEYVORA_TEST_PGCTL="runuser -u postgres -- $PG_BIN/pg_ctl -D $TEST_SERVER_DIR/data -l $TEST_SERVER_DIR/server.log -w"
      return 0
    fi
  done
  echo "The test PostgreSQL server did not start; see $TEST_SERVER_DIR/server.log" >&2
  return 1
}
