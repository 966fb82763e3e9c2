#!/usr/bin/env python3
"""scripts/install-deps against stand-ins for apt and its neighbours on a German-speaking machine:
the package lock is waited for whatever language apt would speak, and any other failure of the
package list update still ends the script."""

import os
import subprocess
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'install-deps')

# apt-get as apt speaks: English in the C locale, German otherwise. Its update fails once with the
# message in the file "update-fails" (the lock, or another fault) and then succeeds.
APT_GET = """\
    #!/bin/sh
    here=$(dirname "$0")
    echo "$1 LC_ALL=${LC_ALL:-}" >> "$here/calls"
    [ "$1" = update ] || exit 0
    [ -f "$here/update-fails" ] || exit 0
    fault=$(cat "$here/update-fails")
    rm "$here/update-fails"
    if [ "$fault" = lock ]; then
      if [ "${LC_ALL:-}" = C ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      else
        echo "E: Sperre /var/lib/apt/lists/lock konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten." >&2
      fi
    else
      echo "E: $fault" >&2
    fi
    exit 100
    """

STUBS = {
    'apt-get': APT_GET,
    'dpkg-query': '#!/bin/sh\nexit 1\n',  # nothing is installed
    'id': '#!/bin/sh\necho 1000\n',
    'sudo': '#!/bin/sh\nexec "$@"\n',
    'systemctl': '#!/bin/sh\nexit 0\n',
    'sleep': '#!/bin/sh\nexit 0\n',
}


class InstallDepsTest(unittest.TestCase):
    def run_script(self, fault):
        with tempfile.TemporaryDirectory() as stubs:
            for name, text in STUBS.items():
                path = os.path.join(stubs, name)
                with open(path, 'w') as f:
                    f.write(textwrap.dedent(text))
                os.chmod(path, 0o755)
            with open(os.path.join(stubs, 'update-fails'), 'w') as f:
                f.write(fault)
            env = {k: v for k, v in os.environ.items() if not k.startswith('LC_')}
            env.update(PATH=stubs + os.pathsep + env.get('PATH', ''), LANG='de_DE.UTF-8', LANGUAGE='de')
            run = subprocess.run(['bash', SCRIPT], capture_output=True, text=True, env=env, timeout=60)
            with open(os.path.join(stubs, 'calls')) as f:
                calls = f.read().splitlines()
            return run, calls

    def test_the_lock_is_waited_for_whatever_language_apt_speaks(self):
        run, calls = self.run_script('lock')
        output = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, output)
        self.assertIn('another install holds the package lock; waiting for it', output)
        self.assertEqual(calls, ['update LC_ALL=C', 'update LC_ALL=C', 'install LC_ALL='])

    def test_another_update_failure_ends_the_script_with_apts_words(self):
        run, calls = self.run_script('Die Paketquelle ist nicht signiert.')
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn('E: Die Paketquelle ist nicht signiert.', run.stderr)
        self.assertEqual(calls, ['update LC_ALL=C'])


if __name__ == '__main__':
    unittest.main()
