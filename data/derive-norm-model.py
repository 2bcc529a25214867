# Derives data/norm-model.csv (LMS) from the first, normal default model and the
# published skewness figures; see norm-model-SOURCES.md. Usage:
#   python3 data/derive-norm-model.py tests/scoring/first-norm-model.csv > data/norm-model.csv
import csv, math, sys
old = {}
for r in csv.DictReader(open(sys.argv[1])):
    old[(int(r['sex']), int(r['age']), int(r['test']))] = (float(r['mean']), float(r['sd']))

# CDC 2000 weight-for-age L at exact age k (Agemos 12k+0.5; 20 y at 240).
cdcL = {1: [-1.236497304,-1.351813296,-1.339405453,-1.206688407,-1.019277299,-0.836961905,-0.698166437,-0.631876912,-0.665609025,-0.801993069,-0.973244762,-1.066224038,-1.023291946,-0.91648762],
        2: [-1.265548787,-1.127684095,-0.970685789,-0.846872805,-0.787374433,-0.807599577,-0.915513542,-1.111606122,-1.376478254,-1.651248208,-1.838091576,-1.850946286,-1.693267093,-1.51336185]}

def q(L, M, S, z):
    if L == 0: return M * math.exp(S * z)
    b = 1 + L * S * z
    if b <= 0: return float('nan')
    return M * b ** (1 / L)

def solve(f, lo, hi):
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(lo) * f(mid) <= 0: hi = mid
        else: lo = mid
    return (lo + hi) / 2

ZMAX = 3.9  # T 11 and 89
def model(sex, age, test):
    mean, sd = old[(sex, age, test)]
    M = mean
    if test in (1, 4, 5, 7, 8):  # near-symmetric
        L = 1.0; S = sd / M
        # a count whose normal bottom would reach 0: lower L until the row's
        # foot stays above 5 % of the median, keeping the P16-P84 range
        while not (q(L, M, S, -ZMAX) > 0.05 * M):
            L = round(L - 0.1, 1)
            S = solve(lambda s: q(L, M, s, 1) - q(L, M, s, -1) - 2 * sd, 1e-4, 0.99 / (abs(L) * ZMAX))
    elif test == 2:  # weight: CDC skewness, KiGGS median and P16-P84 range
        L = cdcL[sex][age - 7]
        S = solve(lambda s: q(L, M, s, 1) - q(L, M, s, -1) - 2 * sd, 1e-4, 0.99 / (abs(L) * ZMAX))
        # keep the top of the row finite and sane: at most 3 x median at T 89
        while q(L, M, S, ZMAX) > 3 * M:
            L *= 0.95
            S = solve(lambda s: q(L, M, s, 1) - q(L, M, s, -1) - 2 * sd, 1e-4, 0.99 / (abs(L) * ZMAX))
    elif test == 3:  # skinfold: log-normal, lean side P2.3 kept
        L = 0.0; S = -math.log(1 - 2 * sd / M) / 2
    elif test in (6, 10, 11):  # times: speed normal -> L = -1; fast side P16 kept, slow end <= 2.5 M
        L = -1.0; S = min(sd / (M - sd), (1 - 1 / 2.5) / ZMAX)
    elif test == 9:  # hang: square root normal
        L = 0.5; S = 0.45
    return L, M, S

codes = ['', 'ATV','ATT','AKG','DPR','SDM','PON','DT','PRE','VZG','T60','T600']
out = csv.writer(sys.stdout, lineterminator='\n')
out.writerow(['sex','age','test','code','L','M','S'])
for sex in (1, 2):
    for age in range(7, 21):
        for test in range(1, 12):
            L, M, S = model(sex, age, test)
            out.writerow([sex, age, test, codes[test], f'{L:.4f}'.rstrip('0').rstrip('.') if L not in (0.0, 1.0) else str(int(L)), f'{M:.1f}', f'{S:.5f}'])
