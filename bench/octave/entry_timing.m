% The protocol module's command-line sizes call against a MEX file that only
% answers a 38-by-1 array, and against one that also makes the module's host
% allocations, timed in alternating rounds of one octave-cli run; the
% fastest round of each counts. Prints the rows of bench/run's table.
function entry_timing (calls, rounds)
  assert (size (orvane_sfun_dexcal_protocol ([], [], [], 0, 1)), [38 1]);
  assert (size (trivial_sizes ([], [], [], 0, 1)), [38 1]);
  assert (size (allocating_sizes ([], [], [], 0, 1)), [38 1]);
  e = [];
  module = Inf;
  trivial = Inf;
  allocating = Inf;
  for r = 1:rounds
    tic;
    for i = 1:calls
      s = orvane_sfun_dexcal_protocol (e, e, e, 0, 1);
    end
    module = min (module, toc / calls);
    tic;
    for i = 1:calls
      s = trivial_sizes (e, e, e, 0, 1);
    end
    trivial = min (trivial, toc / calls);
    tic;
    for i = 1:calls
      s = allocating_sizes (e, e, e, 0, 1);
    end
    allocating = min (allocating, toc / calls);
  end
  us = @(t) sprintf ('%.2f us', t * 1e6);
  ratio = module / trivial;
  verdict = 'NOT MET';
  if (ratio <= 1.2)
    verdict = 'met';
  end
  printf ('%-5s %-44s %14s %14s %8.2f %-10s %s\n', '6', ...
          'Octave sizes call vs trivial 38x1 MEX', us (module), ...
          us (trivial), ratio, '<= 1.2', verdict);
  printf ('%-5s %-44s %14s %14s %8.2f %-10s %s\n', '6', ...
          '  allocations-only MEX vs trivial 38x1 MEX', us (allocating), ...
          us (trivial), allocating / trivial, '', 'info');
end
