#!/usr/bin/env python3
"""The stand-in interface server of the Duzuraz channel: nginx serving its configuration
document and its account interface.

    serve.py --dir FOLDER [--port N]

Serves HTTPS on 127.0.0.1 with FOLDER/server.pem and server.key, answering
"/apps/zeltotarnby/config" (whatever its query) with FOLDER/config.xml, and the account
interface from FOLDER/accounts.json (else standins/content/duzuraz/accounts.json), both of which
go into the server's configuration (so nginx's workers need not read the folder):

    /users/current   200 {"self": "https://HOST/users/ID"} when the request's cookies
                     "DuzurazId" and "SecureDuzurazId" are those of an account, else 401
    /users/ID        200 {"user": {"id": ID, "preferred_languages": [...]}} for that account's
                     own cookies; 401 without an account's cookies, 403 with another's

A 200 reissues both cookies (Path=/; Secure; HttpOnly), as the service does. An account is
{"id", "DuzurazId", "SecureDuzurazId", "preferred_languages"}; values other than letters,
digits, "-", "_", "." and "%" are refused at start. nginx runs as this
script's child with FOLDER as its prefix (its configuration, pid and error log stay there);
once it accepts connections the port is written to FOLDER/port. SIGTERM ends both.
"""

import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

HTTP = """  map "$cookie_DuzurazId $cookie_SecureDuzurazId" $account {{
    default "";
{accounts}
  }}
  map $account $languages {{
    default "[]";
{languages}
  }}
"""

SERVER = """    location = /apps/zeltotarnby/config {{
      default_type text/xml;
      return 200 "{document}";
    }}
    location = /users/current {{
      default_type application/json;
      if ($account = "") {{
        return 401;
      }}
      add_header Set-Cookie "DuzurazId=$cookie_DuzurazId; Path=/; Secure; HttpOnly";
      add_header Set-Cookie "SecureDuzurazId=$cookie_SecureDuzurazId; Path=/; Secure; HttpOnly";
      return 200 '{{"self": "https://$server_addr:$server_port/users/$account"}}';
    }}
    location ~ "^/users/(?<user>[A-Za-z0-9._-]+)$" {{
      default_type application/json;
      if ($account = "") {{
        return 401;
      }}
      if ($account != $user) {{
        return 403;
      }}
      add_header Set-Cookie "DuzurazId=$cookie_DuzurazId; Path=/; Secure; HttpOnly";
      add_header Set-Cookie "SecureDuzurazId=$cookie_SecureDuzurazId; Path=/; Secure; HttpOnly";
      return 200 '{{"user": {{"id": "$account", "preferred_languages": $languages}}}}';
    }}
    location / {{
      return 404;
    }}
"""


# What may stand in the server's configuration unquoted: cookie values, user ids, language tags.
PLAIN = re.compile(r"^[A-Za-z0-9._%-]+$")
CONTENT_ACCOUNTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "duzuraz",
                                "accounts.json")


def account_maps(path):
    """The two maps' entries: cookie pair -> user id, user id -> its languages (a JSON array)."""
    with open(path) as f:
        accounts = json.load(f)["accounts"]
    pairs, languages = [], []
    for account in accounts:
        values = [account["id"], account["DuzurazId"], account["SecureDuzurazId"]] + account["preferred_languages"]
        if not all(isinstance(v, str) and PLAIN.match(v) for v in values):
            raise ValueError("%s: account %r holds a value that is not plain" % (path, account.get("id")))
        pairs.append('    "%s %s" "%s";' % (account["DuzurazId"], account["SecureDuzurazId"], account["id"]))
        languages.append("    \"%s\" '%s';" % (account["id"], json.dumps(account["preferred_languages"])))
    return "\n".join(pairs), "\n".join(languages)


def main():
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    args = standin.parse(parser)
    folder = args.dir
    port = args.port or standin.free_port()
    with open(os.path.join(folder, "config.xml")) as f:
        document = f.read()
    # A quoted nginx string: backslashes and quotes escaped, line breaks as \n.
    document = document.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("$", "")
    accounts_file = os.path.join(folder, "accounts.json")
    try:
        accounts, languages = account_maps(accounts_file if os.path.exists(accounts_file) else CONTENT_ACCOUNTS)
    except (OSError, ValueError, KeyError, TypeError) as error:
        sys.exit("no accounts: %s" % error)
    standin.run_nginx(folder, port, standin.nginx_tls_config(folder, port, HTTP.format(accounts=accounts, languages=languages),
                                                             SERVER.format(document=document)))


if __name__ == "__main__":
    main()
