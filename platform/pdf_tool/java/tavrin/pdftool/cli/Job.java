package tavrin.pdftool.cli;

/** One kind of job: reads the arguments, writes its output through the run. */
public interface Job {
    void run(JobArguments args, JobRun run) throws JobFailure;
}
