% The support operations on real Octave arrays, through the test gateway.
% shipped: the directory of the shipped orvane_matlab_version.m; here: this
% directory, with the failing and recent stand-ins below it.
function support_cases (shipped, here)
  string_cases ();
  data_type_cases ();
  matrix_type_cases ();
  typed_value_cases ();
  port_cases ();
  version_cases (shipped, here);
  disp ('support cases passed');
end

function string_cases ()
  assert (support_gateway ('string', ['abc'; 'xyz']), uint8 ('abc'));
  assert (support_gateway ('string', ['a'; 'z']), uint8 ('a'));
  assert (support_gateway ('string', [char(200) 'b'; 'yz']), uint8 ([200 98]));
  empty = {'abc', ['ab'; 'cd'; 'ef'], char(zeros(2, 0)), ...
           char(zeros(2, 2, 2) + 65), [1 2 3; 4 5 6], {}, struct(), ''};
  for i = 1:numel (empty)
    assert (isempty (support_gateway ('string', empty{i})), ...
            sprintf ('case %d reads as text', i));
  end
end

function data_type_cases ()
  supported = {0, 0; single(0), 1; int8(0), 2; uint8(0), 3; int16(0), 4; ...
               uint16(0), 5; int32(0), 6; uint32(0), 7; true, 8; [], 0; ...
               1i, 0; zeros(2, 3, 4), 0};
  for i = 1:rows (supported)
    [out, id] = evalc_id (supported{i, 1});
    assert (id, supported{i, 2});
    assert (out, '');
  end
  unsupported = {int64(1), 'int64'; uint64(1), 'uint64'; 'abc', 'char'; ...
                 {1}, 'cell'; struct('a', 1), 'struct'; ...
                 @sin, 'function_handle'};
  for i = 1:rows (unsupported)
    [out, id] = evalc_id (unsupported{i, 1});
    assert (id, -10);
    assert (out, ['Unsupported type: ' unsupported{i, 2} "\n"]);
  end
  class_ids = [6 7 8 9 10 11 12 13 3];
  for id = 0:8
    assert (support_gateway ('classid', id), class_ids(id + 1));
  end
  for id = [-1 -10 9]
    assert (support_gateway ('classid', id), 0);
  end
end

function [out, id] = evalc_id (array)
  id = [];
  out = evalc ('id = support_gateway (''datatype'', array);');
end

function matrix_type_cases ()
  cases = {5, 1; ones(1, 5), 2; ones(5, 1), 2; ones(2, 3), 3; [], 3; ...
           zeros(1, 0), 2; zeros(0, 1), 2; zeros(1, 3, 2), 2; ...
           zeros(2, 3, 2), 3; zeros(0, 3), 3; {1, 2}, 2; 'abc', 2};
  for i = 1:rows (cases)
    same (support_gateway ('matrixtype', cases{i, 1}), cases{i, 2}, ...
          sprintf ('matrix case %d', i));
  end
end

function typed_value_cases ()
  % value, id, bytes stored
  cases = {3.9, 2, 3; -3.9, 2, 253; -3.9, 3, 253; 300, 8, 44; ...
           300, 4, [44 1]; 40000, 4, [64 156]; -1, 5, [255 255]; ...
           2^31, 6, [0 0 0 128]; 2^31, 7, [0 0 0 128]; ...
           2^32 - 1, 7, [255 255 255 255]; 2^32, 7, [0 0 0 0]; ...
           Inf, 6, [0 0 0 128]; -Inf, 7, [0 0 0 128]; NaN, 7, [0 0 0 0]; ...
           NaN, 3, 0; -3e9, 7, [0 0 0 128]; 2, 8, 2; 256, 8, 0; 0.5, 8, 0};
  for i = 1:rows (cases)
    same (support_gateway ('store', cases{i, 1}, cases{i, 2}), ...
          uint8 (cases{i, 3}), sprintf ('store case %d', i));
  end
  assert (support_gateway ('store', 0.1, 1), typecast (single (0.1), 'uint8'));
  assert (support_gateway ('load', typecast (single (0.1), 'uint8'), 1), ...
          double (single (0.1)));
  loads = {uint8(255), 2, -1; uint8(255), 3, 255; uint8(255), 8, 255; ...
           uint8([255 255 255 255]), 6, -1; ...
           uint8([255 255 255 255]), 7, 4294967295; ...
           typecast(-2.5, 'uint8'), 0, -2.5};
  for i = 1:rows (loads)
    assert (support_gateway ('load', loads{i, 1}, loads{i, 2}), loads{i, 3});
  end
  out = evalc ('b = support_gateway (''store'', 1, 9);');
  assert (out, "Invalid data type conversion: 9\n");
  out = evalc ('v = support_gateway (''load'', uint8 (1), 9);');
  assert (v, 0);
  assert (out, "Invalid data type conversion: 9\n");
end

function port_cases ()
  msg3d = '3-D and larger dimensions are not supported';
  % array, width, type, dims registration ([] none; dynamic; matrix), error
  cases = {[], -7, -1, 'dynamic', ''; ...
           {1, 2}, -7, -1, 'dynamic', ''; ...
           struct('a', {1, 2}), -7, -1, 'dynamic', ''; ...
           5, 1, 0, '', ''; ...
           int16([1 2 3 4 5]), 5, 4, '', ''; ...
           uint8([1; 2; 3]), 3, 3, '', ''; ...
           true(2, 3), -7, 8, [2 3], ''; ...
           zeros(2, 3, 4), -7, 0, 'dynamic', msg3d; ...
           'abcd', 4, -10, '', ''};
  others = [1 2 4];  % 1-based positions of ports 0, 1 and 3
  for direction = {'input', 'output'}
    d = direction{1};
    out = strcmp (d, 'output');
    for i = 1:rows (cases)
      label = sprintf ('%s case %d', d, i);
      evalc ('r = support_gateway (''port'', d, 2, cases{i, 1});');
      if out
        width = r.outWidth; type = r.outType;
        same (r.inWidth, -7 * ones (1, 4), label);
        same (r.inType, -7 * ones (1, 4), label);
      else
        width = r.inWidth; type = r.inType;
        same (r.outWidth, -7 * ones (1, 4), label);
        same (r.outType, -7 * ones (1, 4), label);
      end
      same (width(3), cases{i, 2}, label);
      same (type(3), cases{i, 3}, label);
      same (width(others), -7 * ones (1, 3), label);
      same (type(others), -7 * ones (1, 3), label);
      reg = cases{i, 4};
      if isempty (reg)
        same (isempty (r.dims), true, label);
      elseif ischar (reg)
        same (numel (r.dims), 1, label);
        same (r.dims{1}, [out 2 -1 -1 1], label);
      else
        same (numel (r.dims), 1, label);
        same (r.dims{1}, [out 2 prod(reg) 2 0 reg], label);
      end
      same (r.error, cases{i, 5}, label);
    end
    % Lengths beyond a port's signed 32-bit width are refused, naming the
    % port; the type step still runs. Sparse, with few columns, so that they
    % take no memory.
    kind = [upper(d(1)) d(2:end)];
    beyond = ' the largest port width, 2147483647';
    big = {sparse(2^32 + 5, 1), 'width 4294967301 is beyond'; ...
           sparse(2^31 + 1, 1), 'width 2147483649 is beyond'; ...
           sparse(65536, 65536), '65536 rows by 65536 columns make a width beyond'; ...
           sparse(2^31, 2), '2147483648 rows by 2 columns make a width beyond'};
    for i = 1:rows (big)
      label = sprintf ('%s big case %d', d, i);
      r = support_gateway ('port', d, 2, big{i, 1});
      if out
        width = r.outWidth; type = r.outType;
      else
        width = r.inWidth; type = r.inType;
      end
      same (width(3), -7, label);
      same (type(3), 0, label);
      same (isempty (r.dims), true, label);
      same (r.error, [kind ' port 2: ' big{i, 2} beyond], label);
    end
    r = support_gateway ('port', d, 2, sparse (2^31 - 1, 1));
    assert ([r.inWidth(3) r.outWidth(3)](out + 1), 2^31 - 1);
    assert (isempty (r.error));
    % The separate steps each write only their own field.
    r = support_gateway ('port', [d 'dims'], 2, int16 ([1 2 3]));
    assert ([r.inType r.outType], -7 * ones (1, 8));
    r = support_gateway ('port', [d 'type'], 2, zeros (2, 3, 4));
    assert ([r.inWidth r.outWidth], -7 * ones (1, 8));
    assert (isempty (r.dims) && isempty (r.error));
  end
end

function version_cases (shipped, here)
  global orvane_failing_version_calls
  orvane_failing_version_calls = 0;
  support_gateway ('forgetversion');
  saved = path ();
  restore = onCleanup (@() path (saved));

  % Missing, then failing: silent, and asked again each time.
  assert (isempty (which ('orvane_matlab_version')));
  out = evalc ('v = support_gateway (''version'');');
  assert (v, -1);
  assert (out, '');
  addpath (fullfile (here, 'failing'));
  for attempt = 1:2
    out = evalc ('v = support_gateway (''version'');');
    assert (v, -1);
    assert (out, '');
    assert (orvane_failing_version_calls, attempt);
  end
  assert (isempty (support_gateway ('gate', 3, 5)));
  assert (orvane_failing_version_calls, 3);
  rmpath (fullfile (here, 'failing'));

  % Answers without a scalar value are failed calls; every other answer's
  % scalar value is cached.
  global orvane_version_answer
  addpath (fullfile (here, 'answer'));
  for answer = {[], zeros(0, 3), '', {}, {7.1}, struct(), struct('v', 7.1), @sin}
    orvane_version_answer = answer{1};
    out = evalc ('v = support_gateway (''version'');');
    assert (v, -1);
    assert (out, '');
  end
  answers = {'8', 56; 7.5 + 2i, 7.5; [9 1], 9; true, 1; sparse([0; 5]), 5};
  for i = 1:rows (answers)
    support_gateway ('forgetversion');
    orvane_version_answer = answers{i, 1};
    assert (support_gateway ('version'), answers{i, 2});
    orvane_version_answer = 1;
    assert (support_gateway ('version'), answers{i, 2});
  end
  rmpath (fullfile (here, 'answer'));
  support_gateway ('forgetversion');
  addpath (fullfile (here, 'failing'));

  % The shipped function: major + minor/100, then cached.
  rmpath (fullfile (here, 'failing'));
  addpath (shipped);
  parts = sscanf (version (), '%d.%d');
  expected = parts(1) + parts(2) / 100;
  v = support_gateway ('version');
  assert (abs (v - expected) < 1e-12);
  assert (v, orvane_matlab_version ());
  addpath (fullfile (here, 'failing'));
  assert (support_gateway ('version'), v);
  assert (orvane_failing_version_calls, 3);
  rmpath (fullfile (here, 'failing'));
  calls = support_gateway ('gate', 3, 5);
  assert (isempty (calls), v < 7.04);

  % At the threshold the three calls are made, in order.
  support_gateway ('forgetversion');
  addpath (fullfile (here, 'recent'));
  calls = support_gateway ('gate', 3, 5);
  assert (numel (calls), 3);
  assert ([calls{1}.code calls{1}.intArg calls{1}.nullPointer], [88 1 1]);
  assert ([calls{2}.code calls{2}.intArg calls{2}.realArg], [53 0 1e-6]);
  assert ([calls{3}.code calls{3}.intArg], [54 3]);
  assert (calls{3}.ints, [5 5 5]);
  for width = [-1 0]
    assert (isempty (support_gateway ('gate', width, 5)));
  end
  support_gateway ('forgetversion');
end

% isequal with a label: assert's third argument is a tolerance, not a text.
function same (observed, expected, label)
  if ! isequal (observed, expected)
    error ('%s: got %s, expected %s', label, mat2str (observed), ...
           mat2str (expected));
  end
end
