/* The plugin's "jdk-17_x64/bin/java": hands the command line unchanged to Debian's Java 17
 * runtime, so that no runtime has to ship inside the plugin archive. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#ifndef TAVRIN_JAVA_RUNTIME
#define TAVRIN_JAVA_RUNTIME "/usr/lib/jvm/java-17-openjdk-amd64/bin/java"
#endif

int main(int argc, char **argv)
{
    (void)argc;
    static char runtime[] = TAVRIN_JAVA_RUNTIME;
    argv[0] = runtime;
    execv(runtime, argv);
    fprintf(stderr, "java: cannot start %s: %s (install openjdk-17-jre-headless)\n", runtime, strerror(errno));
    return 127;
}
