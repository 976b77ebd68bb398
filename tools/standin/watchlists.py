"""A member whose watch-list groups reach the limits the group dialogs keep.

    account "groups20", password "secret88", member id "M0000000020": twenty
    groups "g01".."g20" named "Group01".."Group20" (sort 1..20); "g01" holds fifty
    tradable stocks of media/stock.txt, the others one stock each.

The management service adds the member to its start state (and again on reset); its
saves ("ZRT_O_27") are logged with their "jsonData" like every call, and scripted
failures go through the management queue: {"txid": "ZRT_O_27", "reply": {"result": N}}.
"""

from refdata import read_table

ACCOUNT = "groups20"
PASSWORD = "secret88"
MEMBER_ID = "M0000000020"
GROUP_COUNT = 20
FULL_GROUP_SIZE = 50


def _codes():
    return [row["StockNo"] for row in read_table("stock.txt") if row.get("IsListed") in ("1", "2", "3")]


def member_groups():
    """The member's groups as the service keeps them (the JSON form of a save)."""
    codes = _codes()
    groups = []
    for n in range(1, GROUP_COUNT + 1):
        held = codes[:FULL_GROUP_SIZE] if n == 1 else codes[FULL_GROUP_SIZE + n - 2:FULL_GROUP_SIZE + n - 1]
        groups.append({"id": "g%02d" % n, "name": "Group%02d" % n, "sort": str(n),
                       "stockList": [{"stock_no": code, "sort": str(i)} for i, code in enumerate(held)]})
    return groups


def add_member(state):
    """Adds the account and its groups to a management start state."""
    state["accounts"][ACCOUNT] = {"pwd": PASSWORD, "memberId": MEMBER_ID, "mobile": "0912000020",
                                  "nickname": "Groups", "email": "groups20@example.test", "broker": "",
                                  "broker_account": "", "push_status": 0}
    state["groups"][MEMBER_ID] = member_groups()
