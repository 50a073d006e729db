// Listas de consulta dos combos (UF, municípios, tipos de venda, formas de
// pagamento, tributações, CFOP, ...) com o cache do processo, e as consultas
// pequenas que vivem ao lado delas: município por CEP, e-mail de uma
// contabilidade e reduções de um cClassTrib.
#include "data/QuorDB.h"
#include "data/QuorCodigosVenda.h"

#include "data/QuorCore.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <limits>
#include <map>

namespace {

// O cache: listas nomeadas, criado no primeiro uso. A trava protege o mapa e
// as listas; quem lê recebe uma cópia.
struct TCacheListas {
    QMutex trava;
    // Null until the first use and again after a full clear, so code that takes the lock tests the
    // pointer before touching the map.
    std::unique_ptr<std::map<QString, TListaItens>> listas;

    ~TCacheListas() { listas.reset(); }
};

// The function-local static is built on the first call, and the language guarantees that only one
// thread builds it. The reference stays good until the process shuts down.
TCacheListas& Cache()
{
    static TCacheListas cache;
    return cache;
}

// Suffix of the companion key. The descriptions that go with list "CFOP" sit under "CFOP|DESCR";
// CarregaLista stores both under one lock and LimpaCacheLista erases both.
const QString SufixoDescr = QStringLiteral("|DESCR");

// Reads only the cache, so it must run after CarregaLista has filled the companion list; before
// that the key yields an empty list. Each text handed over has the form "code=description". A null
// dicas means the caller wants no hints.
void PassaDicas(const QString& chave, QStringList* dicas)
{
    if (!dicas) return;
    dicas->clear();
    for (const TItemLista& linha : TQuorDB::ListaCache(chave + SufixoDescr)) dicas->append(linha.Texto);
}

// Turns an ID column into the number kept beside the combo text. Text codes are parsed, so "001"
// becomes 1 and its leading zeros are lost; null or non-numeric text becomes 0.
int TextoParaObjeto(const TValorBanco& valor)
{
    if (valor.IsNull()) return 0;
    if (valor.TipoValor() == TValorBanco::Tipo::Texto) {
        bool ok = false;
        const int n = valor.AsString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return valor.AsInteger();
}

} // namespace

// ---------------------------------------------------------------------------
// Cache

TListaItens TQuorDB::ListaCache(const QString& chave)
{
    TCacheListas& c = Cache();
    QMutexLocker trava(&c.trava);
    if (!c.listas) c.listas = std::make_unique<std::map<QString, TListaItens>>();
    // operator[] creates an empty entry for an unknown key, so callers can't tell "not loaded"
    // from "loaded with no rows". The copy is made before the lock is released.
    return (*c.listas)[chave];
}

// An empty key drops the whole cache. Any other key must match exactly: lists with composite keys,
// such as "MUNICIPIO|SP" or "CCLASSTRIB|57|000", aren't reached by their prefix alone. Exceptions
// are swallowed, so a failed clear doesn't disturb the caller.
void TQuorDB::LimpaCacheLista(const QString& chave)
{
    try {
        TCacheListas& c = Cache();
        QMutexLocker trava(&c.trava);
        if (!c.listas) return;
        if (chave.isEmpty()) {
            c.listas.reset();
            return;
        }
        c.listas->erase(chave);
        c.listas->erase(chave + SufixoDescr);
    } catch (...) {
    }
}

// Looks in the cache first, queries on a miss, then stores the result. The lookup uses chave
// alone, not the SQL or the parameters, so whatever changes the rows must be part of the key. An
// empty campoDescr means that no companion list is kept.
TListaItens TQuorDB::CarregaLista(const QString& chave, const QString& sql, const QString& campoTexto,
                                  const QString& campoID, const QString& campoDescr,
                                  const TParametrosLista& parametros)
{
    TListaItens atual = ListaCache(chave);
    // An empty list counts as a miss, so a query that finds no rows runs again on the next call.
    if (!atual.isEmpty()) return atual;

    // A consulta roda fora da trava; outra thread pode ter enchido a lista
    // enquanto isso, e então vale a que já está no cache.
    Query.Close();
    Query.SetSQL(sql);
    Query.ClearParams();
    for (const auto& p : parametros) Query.ParamByName(p.first).SetValor(p.second);
    AbreConsulta();

    TListaItens itens;
    TListaItens descricoes;
    for (Query.First(); !Query.Eof(); Query.Next()) {
        const TCampo id = Query.FieldByName(campoID);
        itens.append({Query.FieldByName(campoTexto).AsString(), TextoParaObjeto(id.Valor())});
        // The description entry keeps the ID as text, which preserves the leading zeros of a text
        // code that the number in itens can't hold.
        if (!campoDescr.isEmpty())
            descricoes.append({id.AsString() + QLatin1Char('=') + Query.FieldByName(campoDescr).AsString(), 0});
    }
    Query.Close();

    TCacheListas& c = Cache();
    QMutexLocker trava(&c.trava);
    if (!c.listas) c.listas = std::make_unique<std::map<QString, TListaItens>>();
    // Inserting the companion key below doesn't invalidate this reference, because std::map keeps
    // its elements in place. An unordered or contiguous container wouldn't give the same guarantee
    // for this pattern in every case.
    TListaItens& lista = (*c.listas)[chave];
    // The thread that arrives second drops its descriptions along with its items, so a list and
    // its companion come from the same load.
    if (!lista.isEmpty()) return lista;
    lista = itens;
    if (!campoDescr.isEmpty()) (*c.listas)[chave + SufixoDescr] = descricoes;
    return lista;
}

// ---------------------------------------------------------------------------
// Combos

TListaCombo TQuorDB::CarregaComboBoxUF()
{
    TListaCombo r;
    // The ID is the first two digits of the municipality code: 4106902 gives "41", stored as 41.
    // GROUP BY reduces the municipalities to one row per pair of UF and prefix.
    r.Itens = CarregaLista(QStringLiteral("UF"),
                           QStringLiteral("SELECT UF, SUBSTRING(CODIGO FROM 1 FOR 2) COD FROM MUNICIPIOS "
                                          "GROUP BY 1,2 ORDER BY UF"),
                           QStringLiteral("UF"), QStringLiteral("COD"));
    r.Inicio = TListaCombo::TInicio::Texto;
    r.Texto = QStringLiteral("PR");
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxMunicipios(const QString& uf)
{
    TListaCombo r;
    // Set before the length test so that the early return with no items carries the same settings
    // as a full list.
    r.Inicio = TListaCombo::TInicio::Anterior;
    r.BuscaPorNome = true;
    // A coluna UF tem dois caracteres: um texto maior não acha município
    // nenhum (e nem vai ao banco, que recusaria o parâmetro).
    if (uf.size() > 2) return r;
    // The UF enters the key exactly as received, giving each state its own list, and "sp" and "SP"
    // separate entries. An empty UF passes the length test and is queried too.
    r.Itens = CarregaLista(QStringLiteral("MUNICIPIO|") + uf,
                           QStringLiteral("SELECT NOME, CODIGO FROM MUNICIPIOS WHERE UF = :UF ORDER BY NOME"),
                           QStringLiteral("NOME"), QStringLiteral("CODIGO"), QString(),
                           {{QStringLiteral("UF"), TValorBanco::DeTexto(uf)}});
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxTipoVenda(bool comCliente)
{
    using namespace TiposVenda;
    TListaCombo r;
    // The two branches return different rows, so each has its own cache key; under a shared key
    // the first one loaded would answer for both.
    if (comCliente) {
        r.Itens = CarregaLista(QStringLiteral("TIPO_VENDA|CAD"),
                               QStringLiteral("SELECT ID, DESCR FROM TIPOS_VENDA WHERE ID IN (%1,%2,%3) ORDER BY ID")
                                   .arg(AVista)
                                   .arg(Parcelada)
                                   .arg(Consignada),
                               QStringLiteral("DESCR"), QStringLiteral("ID"));
    } else {
        r.Itens = CarregaLista(QStringLiteral("TIPO_VENDA|SEM"),
                               QStringLiteral("SELECT ID, DESCR FROM TIPOS_VENDA WHERE ID = %1").arg(AVista),
                               QStringLiteral("DESCR"), QStringLiteral("ID"));
    }
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxFormaPagamento(int tipo)
{
    using FormasPagamento::CreditoLoja;
    using FormasPagamento::SemPagamento;
    QString sql;
    switch (tipo) {
    case TiposVenda::Parcelada:
        sql = QStringLiteral("SELECT ID, DESCR FROM FORMAS_PAGAMENTO WHERE ID = %1 ORDER BY ID").arg(CreditoLoja);
        break;
    case TiposVenda::Consignada:
        sql = QStringLiteral("SELECT ID, DESCR FROM FORMAS_PAGAMENTO WHERE ID = %1 ORDER BY ID").arg(SemPagamento);
        break;
    // Excludes only CreditoLoja, so SemPagamento stays in this list, unlike in the default case.
    case TiposVenda::Irregular:
        sql = QStringLiteral("SELECT ID, DESCR FROM FORMAS_PAGAMENTO WHERE ID <> %1 ORDER BY ID").arg(CreditoLoja);
        break;
    default:
        // Unlisted types are rewritten to AVista before the key is built, so they share one cache
        // entry instead of storing the same rows once per value.
        tipo = TiposVenda::AVista;
        sql = QStringLiteral("SELECT ID, DESCR FROM FORMAS_PAGAMENTO WHERE ID NOT IN (%1, %2) ORDER BY ID")
                  .arg(CreditoLoja)
                  .arg(SemPagamento);
        break;
    }
    TListaCombo r;
    r.Itens = CarregaLista(QStringLiteral("FORMA_PAG|") + QString::number(tipo), sql, QStringLiteral("DESCR"),
                           QStringLiteral("ID"));
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxFormaPagamentoFiltro()
{
    TListaCombo r;
    r.Itens.append({QStringLiteral("TODOS"), 0});
    r.Itens += CarregaLista(QStringLiteral("FORMA_PAG|TODAS"),
                            QStringLiteral("SELECT ID, DESCR FROM FORMAS_PAGAMENTO ORDER BY ID"),
                            QStringLiteral("DESCR"), QStringLiteral("ID"));
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxVendedores()
{
    // Vendedores mudam com o uso: esta lista não fica no cache.
    OpenSQL(QStringLiteral("SELECT ID, NOME FROM VENDEDORES ORDER BY NOME"));
    TListaCombo r;
    r.Itens.append({QStringLiteral("TODOS"), 0});
    for (Query.First(); !Query.Eof(); Query.Next())
        r.Itens.append({Query.FieldByName(QStringLiteral("NOME")).AsString(), Query.FieldByName(QStringLiteral("ID")).AsInteger()});
    Query.Close();
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxBandeiraCartao()
{
    TListaCombo r;
    r.Itens = CarregaLista(QStringLiteral("BANDEIRA_CARTAO"),
                           QStringLiteral("SELECT ID, DESCR FROM BANDEIRAS_CARTAO ORDER BY ID"),
                           QStringLiteral("DESCR"), QStringLiteral("ID"));
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxTrib()
{
    TListaCombo r;
    // Builds labels such as "5102 | 00 | VENDA". A CST below 100 is padded to two digits (0 gives
    // "00", 5 gives "05"), while larger ones keep their three. Each part needs its COALESCE
    // because in SQL joining a null makes the whole label null.
    r.Itens = CarregaLista(QStringLiteral("TRIB"),
                           QStringLiteral("SELECT ID, COALESCE(CFOP, '') || ' | ' || COALESCE(IIF(ICMS_CST < 100, "
                                          "LPAD(CAST(ICMS_CST AS VARCHAR(3)), 2, '0'), CAST(ICMS_CST AS VARCHAR(3))), '') "
                                          "|| ' | ' || COALESCE(DESCR, '') AS ROTULO FROM TRIB ORDER BY CFOP, DESCR"),
                           QStringLiteral("ROTULO"), QStringLiteral("ID"));
    r.Inicio = TListaCombo::TInicio::Nenhum;
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxCENQ_IPI(QStringList* dicas)
{
    const QString chave = QStringLiteral("CENQ_IPI");
    TListaCombo r;
    // COD serves as both text and ID: "001" is shown and 1 is kept as its number. DESCR goes only
    // to the companion list that PassaDicas reads.
    r.Itens = CarregaLista(chave, QStringLiteral("SELECT COD, DESCR FROM CENQ_IPI ORDER BY COD"),
                           QStringLiteral("COD"), QStringLiteral("COD"), QStringLiteral("DESCR"));
    r.Inicio = TListaCombo::TInicio::Nenhum;
    PassaDicas(chave, dicas);
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxCFOP(QStringList* dicas)
{
    const QString chave = QStringLiteral("CFOP");
    TListaCombo r;
    r.Itens = CarregaLista(chave, QStringLiteral("SELECT COD, DESCR FROM CFOP ORDER BY COD"),
                           QStringLiteral("COD"), QStringLiteral("COD"), QStringLiteral("DESCR"));
    r.Inicio = TListaCombo::TInicio::Nenhum;
    PassaDicas(chave, dicas);
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxANP()
{
    TListaCombo r;
    // The prompt entry is added outside the cache, with 0 as its number.
    r.Itens.append({QStringLiteral("Selecione ..."), 0});
    r.Itens += CarregaLista(QStringLiteral("ANP"),
                            QStringLiteral("SELECT COD || ' - ' || DESCR ITEM, COD FROM ANP ORDER BY COD"),
                            QStringLiteral("ITEM"), QStringLiteral("COD"));
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxCClassTrib(int cst, QStringList* dicas, int modelo)
{
    // Pads to at least three digits to match the text column: 0 gives "000" and 10 gives "010",
    // while 1000 stays at four characters and is turned away below.
    const QString textoCST = QString::asprintf("%.3d", cst);
    // The model is part of the key because it selects the filter and the description text. Models
    // other than 57 and 67 run the same SQL but keep separate entries.
    const QString chave = QStringLiteral("CCLASSTRIB|") + QString::number(modelo) + QLatin1Char('|') + textoCST;
    TListaCombo r;
    // The -1 keeps the blank entry distinct from the 0 that TextoParaObjeto gives a null or
    // unreadable code. The blank has no hint, so hints sit one position behind the items.
    r.Itens.append({QString(), -1});
    r.Inicio = TListaCombo::TInicio::Nenhum;
    // Cleared before the early return, so a rejected CST doesn't leave the hints of an earlier one
    // with the caller.
    if (dicas) dicas->clear();
    // A coluna CST tem três caracteres: um código maior não acha nada.
    if (cst < 0 || textoCST.size() > 3) return r;

    QString sql;
    // Models 57 and 67 list only the codes flagged for them. The remaining models list every code
    // of the CST and mark those whose NFCE isn't true, which includes null.
    if (modelo == 57)
        sql = QStringLiteral("SELECT COD, DESCR FROM CCLASSTRIB WHERE CST = :CST AND CTE IS TRUE ORDER BY COD");
    else if (modelo == 67)
        sql = QStringLiteral("SELECT COD, DESCR FROM CCLASSTRIB WHERE CST = :CST AND CTEOS IS TRUE ORDER BY COD");
    else
        // O CASE com dois literais daria CHAR(14): o texto vazio viraria 14
        // brancos na frente da descrição. Cada ramo leva a descrição inteira.
        sql = QStringLiteral("SELECT COD, CASE WHEN NFCE IS TRUE THEN DESCR ELSE '[só NF-e 55] ' || DESCR END AS DESCR "
                             "FROM CCLASSTRIB WHERE CST = :CST ORDER BY COD");
    r.Itens += CarregaLista(chave, sql, QStringLiteral("COD"), QStringLiteral("COD"), QStringLiteral("DESCR"),
                            {{QStringLiteral("CST"), TValorBanco::DeTexto(textoCST)}});
    PassaDicas(chave, dicas);
    return r;
}

TListaCombo TQuorDB::CarregaComboBoxContabilidades()
{
    TListaCombo r;
    r.Itens = CarregaLista(QStringLiteral("CONTABILIDADE"),
                           QStringLiteral("SELECT ID, NOME FROM CONTABILIDADES ORDER BY NOME"),
                           QStringLiteral("NOME"), QStringLiteral("ID"));
    r.Inicio = TListaCombo::TInicio::Nenhum;
    return r;
}

// ---------------------------------------------------------------------------
// Consultas pequenas

bool TQuorDB::MunicipioPorCEP(int cep, QString& uf, QString& municipio, int& codMunic)
{
    uf.clear();
    municipio.clear();
    codMunic = 0;
    if (cep <= 0) return false;
    // Searches customers and suppliers together, and the most recent registration wins, with
    // undated rows last and the higher ID breaking ties. The <> '' tests also discard nulls.
    static const QString sql = QStringLiteral(
        "SELECT FIRST 1 X.UF, X.MUNICIPIO, X.COD_MUNIC FROM (SELECT UF, MUNICIPIO, COD_MUNIC, DATA_CADASTRO, ID "
        "FROM CLIENTES WHERE CEP BETWEEN :INICIO AND :FIM AND UF <> '' AND MUNICIPIO <> '' "
        "UNION ALL "
        "SELECT UF, MUNICIPIO, COD_MUNIC, DATA_CADASTRO, ID FROM FORNECEDORES "
        "WHERE CEP BETWEEN :INICIO AND :FIM AND UF <> '' AND MUNICIPIO <> '' "
        ") X ORDER BY X.DATA_CADASTRO DESC NULLS LAST, X.ID DESC");
    // Tries the exact CEP, then ever wider ranges, stopping at the first that yields a place. For
    // 80012345 they are 80012345 alone, 80012000 to 80012999, 80010000 to 80019999 and 80000000 to
    // 80099999.
    for (int bloco : {1, 1000, 10000, 100000}) {
        const int inicio = cep / bloco * bloco;
        // Added in 64 bits because the end of a block can pass the int limit: 2147483647 with a
        // block of 100000 starts at 2147400000 and would end at 2147499999.
        const int fim = int(std::min<qint64>(qint64(inicio) + bloco - 1, std::numeric_limits<int>::max()));
        Query.Close();
        Query.SetSQL(sql);
        Query.ParamByName(QStringLiteral("INICIO")).SetInteger(inicio);
        Query.ParamByName(QStringLiteral("FIM")).SetInteger(fim);
        AbreConsulta();
        if (!Query.Eof()) {
            uf = Query.FieldByName(QStringLiteral("UF")).AsString().trimmed();
            municipio = Query.FieldByName(QStringLiteral("MUNICIPIO")).AsString().trimmed();
            codMunic = Query.FieldByName(QStringLiteral("COD_MUNIC")).AsInteger();
        }
        Query.Close();
        if (!uf.isEmpty() && !municipio.isEmpty()) return true;
    }
    return false;
}

// An empty email is the answer both for an invalid ID and for an office that isn't found or has no
// address.
void TQuorDB::EmailContabilidade(int id, QString& email)
{
    email.clear();
    if (id <= 0) return;
    Query.Close();
    Query.SetSQL(QStringLiteral("SELECT EMAIL FROM CONTABILIDADES WHERE ID = :ID"));
    Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    AbreConsulta();
    if (!Query.Eof()) email = Query.FieldByName(QStringLiteral("EMAIL")).AsString().trimmed().toLower();
    Query.Close();
}

// Loads the reductions of the whole table once, as "code=IBS;CBS" lines, then scans them, so later
// calls for any code need no query. Both results stay zero when the code isn't found.
void TQuorDB::ReducoesCClassTrib(const QString& cod, Currency& pRedIBS, Currency& pRedCBS)
{
    pRedIBS = Currency();
    pRedCBS = Currency();
    const QString chave = QStringLiteral("CCLASSTRIB|RED");
    TListaItens linhas = ListaCache(chave);
    if (linhas.isEmpty()) {
        OpenSQL(QStringLiteral("SELECT COD, PRED_IBS, PRED_CBS FROM CCLASSTRIB ORDER BY COD"));
        for (Query.First(); !Query.Eof(); Query.Next()) {
            linhas.append({Query.FieldByName(QStringLiteral("COD")).AsString() + QLatin1Char('=') +
                               ConfigTexto::DeValor(Query.FieldByName(QStringLiteral("PRED_IBS")).AsCurrency()) +
                               QLatin1Char(';') +
                               ConfigTexto::DeValor(Query.FieldByName(QStringLiteral("PRED_CBS")).AsCurrency()),
                           0});
        }
        Query.Close();
        // Tabela vazia: uma linha "=" para não consultar de novo.
        if (linhas.isEmpty()) linhas.append({QStringLiteral("="), 0});
        TCacheListas& c = Cache();
        QMutexLocker trava(&c.trava);
        if (!c.listas) c.listas = std::make_unique<std::map<QString, TListaItens>>();
        TListaItens& lista = (*c.listas)[chave];
        if (lista.isEmpty()) lista = linhas;
        else linhas = lista;
    }
    // The "=" makes the prefix test an exact match: "20000=" doesn't match a line that starts with
    // "200001=".
    const QString nome = cod.trimmed() + QLatin1Char('=');
    for (const TItemLista& linha : linhas) {
        if (!linha.Texto.startsWith(nome)) continue;
        const QString valores = linha.Texto.mid(nome.size());
        const int ponto = valores.indexOf(QLatin1Char(';'));
        // Reached with a blank code on an empty table: the "=" marker line matches but has no
        // separator, so the zeros set at the top stand.
        if (ponto < 0) return;
        // Text that can't be parsed counts as a zero reduction.
        pRedIBS = ConfigTexto::ParaValor(valores.left(ponto)).value_or(Currency());
        pRedCBS = ConfigTexto::ParaValor(valores.mid(ponto + 1)).value_or(Currency());
        return;
    }
}
