#include "issuing/documento/model.documento_comum.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorTypes.h"
#include "data/FirebirdCliente.h"
#include "data/QuorEstacao.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeFormaOficial.h"

#include <libxml/tree.h>
#include "issuing/documento/model.documento_base.h"
#include "issuing/documento/model.documento_envio.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <mutex>
#include "data/QuorConfigPapel.h"
#include "data/QuorConfigFiscal.h"

namespace {

// A pasta de schemas das configurações (vazia sem o Config: a do programa).
QString SchemasConfiguradosNaEmissao()
{
    const auto fiscal = PapelDoConfig<IConfigFiscal>();
    return fiscal ? fiscal->GetNFLocalSchemas() : QString();
}

} // namespace

namespace DocumentoComum {

bool RodaCondicional(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase)
{
    try {
        TQuorQuery& q = db.Query;
        q.Open();
        const bool casou = !q.Eof() && !q.Fields(0).IsNull();
        q.Close();
        db.Conexao.Commit();
        return casou;
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, classe, metodo, linha, frase, e);
    }
}

void PoeSQL(TQuorQuery& q, const QStringList& linhas)
{
    q.Close();
    q.ClearSQL();
    for (const QString& l : linhas) q.AddSQL(l);
}

bool ApagaLinha(const QString& classe, const QString& tabela, int id, const QString& frase,
                const TGravaComTrava& comTrava)
{
    TQuorDB db;
    try {
        return comTrava(db, [&](TTransacao&) {
            TQuorQuery& q = db.Query;
            PoeSQL(q, {QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE ID = :ID")});
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            return true;
        });
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, classe, QStringLiteral("remove"), __LINE__, frase, e);
    }
}

void ListaLinhas(const QString& classe, const QStringList& linhas, const QString& parametro, int id,
                 QStandardItemModel& dados, const QString& frase)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        PoeSQL(q, linhas);
        q.ParamByName(parametro).SetInteger(id);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, classe, QStringLiteral("get"), __LINE__, frase, e);
    }
}

int IdPorChave(const QString& tabela, const QString& chave, const QString& classe, const QString& frase)
{
    const QString c = Tools->LimpaDoc(chave);
    if (c.size() != 44) return 0;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela +
                 QStringLiteral(" WHERE CHAVE = :CHAVE ORDER BY ID"));
        q.ParamByName(QStringLiteral("CHAVE")).SetString(c);
        q.Open();
        return q.Eof() ? 0 : q.Fields(0).AsInteger();
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, classe, QStringLiteral("idPorChave"), __LINE__, frase, e);
    }
}

QString ColunasCopiaveis(TQuorQuery& q, const QString& tabela, const QString& excluidas)
{
    QString fora = excluidas;
    fora.remove(QLatin1Char(' '));
    fora = QStringLiteral(",") + fora.toUpper() + QStringLiteral(",");
    q.ClearSQL();
    q.AddSQL(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) AS CAMPO"));
    q.AddSQL(QStringLiteral("FROM RDB$RELATION_FIELDS RF"));
    q.AddSQL(QStringLiteral("  INNER JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE)"));
    q.AddSQL(QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELA"));
    q.AddSQL(QStringLiteral("  AND COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    q.AddSQL(QStringLiteral("  AND F.RDB$COMPUTED_SOURCE IS NULL"));
    q.AddSQL(QStringLiteral("ORDER BY RF.RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("TABELA")).SetString(tabela.trimmed().toUpper());
    q.Open();
    QStringList colunas;
    for (; !q.Eof(); q.Next()) {
        const QString nome = q.Fields(0).AsString().trimmed().toUpper();
        if (!fora.contains(QStringLiteral(",") + nome + QStringLiteral(","))) colunas << nome;
    }
    q.Close();
    return colunas.join(QStringLiteral(", "));
}

void CopiaFilhos(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
                 int idAntigo)
{
    if (colunas.trimmed().isEmpty()) return;
    TQuorQuery& q = db.Query2;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunaPai + QStringLiteral(", ") + colunas +
             QStringLiteral(")"));
    q.AddSQL(QStringLiteral("SELECT :ID_NOVO, ") + colunas);
    q.AddSQL(QStringLiteral("FROM ") + tabela + QStringLiteral(" WHERE ") + colunaPai + QStringLiteral(" = :ID_ANTIGO"));
    q.AddSQL(QStringLiteral("ORDER BY ID"));
    q.ParamByName(QStringLiteral("ID_NOVO")).SetInteger(idNovo);
    q.ParamByName(QStringLiteral("ID_ANTIGO")).SetInteger(idAntigo);
    q.ExecSQL();
}

int CopiaLinha(TQuorDB& db, const QString& tabela, const QString& colunas, const QString& colunaPai, int idNovo,
               int idLinha)
{
    if (colunas.trimmed().isEmpty()) return 0;
    TQuorQuery& q = db.Query2;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunaPai + QStringLiteral(", ") + colunas +
             QStringLiteral(")"));
    q.AddSQL(QStringLiteral("SELECT :ID_NOVO, ") + colunas);
    q.AddSQL(QStringLiteral("FROM ") + tabela + QStringLiteral(" WHERE ID = :ID_LINHA"));
    q.AddSQL(QStringLiteral("RETURNING ID"));
    q.ParamByName(QStringLiteral("ID_NOVO")).SetInteger(idNovo);
    q.ParamByName(QStringLiteral("ID_LINHA")).SetInteger(idLinha);
    q.Open();
    const int id = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

// ---------------------------------------------------------------------------
// Numeração

namespace {

// Reserva do número: quantos números já existentes se pulam no máximo (a
// espera quando outra estação está com o contador preso é a TEsperaConflito).
constexpr int MaximoNumerosPulados = 1000;

// O número que a reserva deu à transação aberta de quem chama (a conexão e a
// transação dela, nesta thread). A gravação repetida na mesma transação
// emprestada (o último comando esbarrou noutra estação e a tentativa começa
// de novo) recebe o mesmo número: a linha dele já saiu nesta transação, e
// outro número deixaria este sem documento nem linha. A conferência de que a
// linha não está visível nesta transação é a última palavra.
struct TDadoNaTransacao {
    uint64_t Conexao = 0;
    uint64_t Transacao = 0;
    QString Campo;
    QString Serie;
    int Numero = 0;
};
thread_local TDadoNaTransacao DadoNaTransacao;

// Faixas que este processo está inutilizando agora (o pedido à SEFAZ fora):
// os números delas, com a linha em nome deste processo, não vão para uma
// reserva dele enquanto a resposta não chega (a linha não está presa por
// uma transação: nenhuma fica aberta à espera da rede).
struct TFaixaEmInutilizacao {
    QString Campo;
    QString Serie;
    int Inicio = 0;
    int Fim = 0;
};
std::mutex TravaEmInutilizacao;
std::vector<TFaixaEmInutilizacao> FaixasEmInutilizacao;

bool EmInutilizacao(const QString& campo, const QString& serie, int numero)
{
    const std::lock_guard<std::mutex> g(TravaEmInutilizacao);
    for (const TFaixaEmInutilizacao& f : FaixasEmInutilizacao)
        if (f.Campo == campo && f.Serie == serie && numero >= f.Inicio && numero <= f.Fim) return true;
    return false;
}

// O número de um valor lido: nulo, vazio, negativo ou não numérico é 0.
int NumeroLido(TQuorQuery& r, int coluna = 0)
{
    if (r.Eof() || r.Fields(coluna).IsNull()) return 0;
    bool ok = false;
    const int numero = r.Fields(coluna).AsString().trimmed().toInt(&ok);
    return ok && numero > 0 ? numero : 0;
}

// Tira, na transação de quem chama, a linha do número tomado que ainda é de
// `posse` (nula: de ninguém): a linha some junto com a gravação do
// documento, e volta se ela for desfeita. Até lá fica presa por esta
// transação: nenhuma outra (outra thread, outro processo, outra estação, com
// qualquer usuário do banco) a tira, e a que tentar esbarra e passa adiante.
// false quando a linha já não é de `posse` ou está presa por outra transação.
bool TiraNaTransacao(TQuorDB& db, const QString& campo, const QString& serie, int numero, const QString& posse)
{
    TQuorQuery& q = db.Query2;
    PoeSQL(q, {QStringLiteral("DELETE FROM NUMEROS_TOMADOS WHERE CAMPO = :CAMPO AND SERIE = :SERIE AND NUMERO = :NUMERO"),
               QStringLiteral("  AND POSSE IS NOT DISTINCT FROM :POSSE RETURNING NUMERO")});
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.ParamByName(QStringLiteral("SERIE")).SetString(serie);
    q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero);
    if (posse.isEmpty()) q.ParamByName(QStringLiteral("POSSE")).Clear();
    else q.ParamByName(QStringLiteral("POSSE")).SetString(posse);
    try {
        q.Open();
    } catch (const std::exception& e) {
        // Presa por outra transação (a de quem grava o documento com ele):
        // o comando que falhou o servidor já desfez, e a transação de quem
        // chama segue como estava.
        q.Close();
        if (TQuorDB::ConflitoDeBloqueio(e)) return false;
        throw;
    }
    const bool tirou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    return tirou;
}

// A linha do número está visível na transação de quem chama?
bool LinhaVisivel(TQuorDB& db, const QString& campo, const QString& serie, int numero)
{
    TQuorQuery& q = db.Query2;
    PoeSQL(q, {QStringLiteral("SELECT 1 FROM NUMEROS_TOMADOS WHERE CAMPO = :CAMPO AND SERIE = :SERIE AND NUMERO = :NUMERO")});
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.ParamByName(QStringLiteral("SERIE")).SetString(serie);
    q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero);
    q.Open();
    const bool visivel = !q.Eof();
    q.Close();
    return visivel;
}

// Um número tomado na série, lido com quem o tem.
struct TTomado {
    int Numero = 0;
    QString Posse;
};

} // namespace

void GaranteContador(TQuorDB& db, const QString& campo, int modelo, int numeroEmMemoria)
{
    QString atual;
    db.getConfig(campo, atual);
    if (atual.trimmed().isEmpty()) CriaContadorSeFalta(db, campo, -modelo, std::max(1, numeroEmMemoria));
}

int ReservaNumero(TQuorDB& db, const QString& campo, const QString& serie,
                  const std::function<bool(int numero)>& tomado, const TContadorQueFalta* falta)
{
    // Todo número tomado é uma linha de NUMEROS_TOMADOS (contador, série,
    // número: a chave) com quem o tomou, da reserva até o documento que o usa
    // ou a inutilização dele: o banco recusa um segundo dono. O número novo
    // sai do contador numa transação própria e curta (a linha do contador
    // fica presa só no incremento, e nenhuma estação espera outra terminar de
    // gravar um documento), na qual a linha dele é criada. Depois a linha é
    // tirada na transação de quem chama, que grava o documento: confirmada,
    // o número está no documento e a linha sumiu; desfeita (uma falha, um
    // conflito, o programa derrubado no meio), a linha volta, e o número é de
    // novo de quem o tomou. Todo número do contador acaba num documento.
    // O número com linha de quem o tomou e sem documento é de quem reserva
    // agora, quando é deste processo (outra thread que não chegou ao fim) ou
    // de ninguém, ou de um processo que o servidor diz que parou (de qualquer
    // estação). Quem decide se o processo vive é PossesMortasNoServidor; o
    // que garante o número único não é isso, é a linha presa: enquanto a
    // transação de um documento a tem, a tirada por outra esbarra e passa ao
    // número seguinte, mesmo quando o servidor não mostra a ela a conexão do
    // dono (outro usuário do banco).
    const QString posse = PosseDoProcesso();
    const uint64_t conexao = db.Conexao.Identidade();
    const uint64_t transacao = db.Conexao.InTransaction() ? db.Conexao.TransacoesAbertas() : 0;
    TDadoNaTransacao& dado = DadoNaTransacao;
    if (transacao && dado.Conexao == conexao && dado.Transacao == transacao && dado.Campo == campo &&
        dado.Serie == serie && dado.Numero > 0 && !tomado(dado.Numero) &&
        !LinhaVisivel(db, campo, serie, dado.Numero))
        return dado.Numero;
    dado = TDadoNaTransacao();
    const auto deu = [&](int numero) {
        dado = {conexao, transacao, campo, serie, numero};
        return numero;
    };

    TQuorDB proprio(db.Conexao.Parametros());
    // A linha nova, entre a confirmação da transação própria e a tirada na
    // de quem chama, pode ser tirada por outra thread deste processo (é
    // dele): mais uma volta, com outro número.
    for (int volta = 0; volta < 20; ++volta) {
        const int numero = RepeteNoConflito([&] {
            TTransacao transacao(proprio);
            TQuorQuery& r = proprio.Query;
            // Numa ida ao servidor: os números tomados na série (TIPO 1) e,
            // quando nenhum é deste processo nem está sem dono, o número novo
            // do contador (TIPO 2 com a linha dele criada; TIPO 3 quando o
            // número já tem linha de outro dono e é pulado; nulo sem o
            // contador ou com ele em branco). O incremento fica preso até o
            // fim desta transação; `solta` tira a linha do número pulado
            // (já num documento), e `forca` vai direto ao contador.
            std::vector<TTomado> tomados;
            // -1: o contador não andou; 0: sem o contador (ou em branco);
            // ContadorInvalido: o valor dele não dá um número positivo.
            constexpr int ContadorInvalido = -2;
            int novo = -1;
            bool novoLivre = false;
            const auto roda = [&](int solta, bool forca) {
                PoeSQL(r, {QStringLiteral("EXECUTE BLOCK (CAMPO TYPE OF COLUMN NUMEROS_TOMADOS.CAMPO = :CAMPO,"),
                           QStringLiteral("  SERIE TYPE OF COLUMN NUMEROS_TOMADOS.SERIE = :SERIE,"),
                           QStringLiteral("  POSSE TYPE OF COLUMN NUMEROS_TOMADOS.POSSE = :POSSE,"),
                           QStringLiteral("  SOLTA INTEGER = :SOLTA, FORCA SMALLINT = :FORCA)"),
                           QStringLiteral("RETURNS (TIPO SMALLINT, NUMERO INTEGER, DONO TYPE OF COLUMN NUMEROS_TOMADOS.POSSE)"),
                           QStringLiteral("AS"),
                           QStringLiteral("DECLARE ANTERIOR TYPE OF COLUMN CONFIG.VALOR;"),
                           QStringLiteral("DECLARE LIVRE SMALLINT = 0;"),
                           QStringLiteral("BEGIN"),
                           QStringLiteral("  IF (SOLTA > 0) THEN"),
                           QStringLiteral("    DELETE FROM NUMEROS_TOMADOS WHERE CAMPO = :\"CAMPO\" AND SERIE = :\"SERIE\" AND NUMERO = :\"SOLTA\";"),
                           QStringLiteral("  IF (FORCA = 0) THEN"),
                           QStringLiteral("    FOR SELECT T.NUMERO, T.POSSE FROM NUMEROS_TOMADOS T WHERE T.CAMPO = :\"CAMPO\" AND T.SERIE = :\"SERIE\""),
                           QStringLiteral("      ORDER BY T.NUMERO INTO :\"NUMERO\", :\"DONO\" DO"),
                           QStringLiteral("    BEGIN"),
                           QStringLiteral("      TIPO = 1;"),
                           QStringLiteral("      SUSPEND;"),
                           QStringLiteral("      IF (DONO IS NULL OR DONO = POSSE) THEN LIVRE = 1;"),
                           QStringLiteral("    END"),
                           QStringLiteral("  IF (LIVRE = 1) THEN EXIT;"),
                           QStringLiteral("  DONO = NULL;"),
                           QStringLiteral("  UPDATE CONFIG SET VALOR = CAST(VALOR AS INTEGER) + 1"),
                           QStringLiteral("   WHERE ID = (SELECT MIN(C.ID) FROM CONFIG C WHERE C.CAMPO = :\"CAMPO\") AND TRIM(VALOR) <> ''"),
                           QStringLiteral("   RETURNING OLD.VALOR INTO :\"ANTERIOR\";"),
                           QStringLiteral("  NUMERO = CAST(ANTERIOR AS INTEGER);"),
                           QStringLiteral("  TIPO = 3;"),
                           QStringLiteral("  IF (NUMERO > 0 AND NOT EXISTS (SELECT 1 FROM NUMEROS_TOMADOS T WHERE T.CAMPO = :\"CAMPO\""),
                           QStringLiteral("      AND T.SERIE = :\"SERIE\" AND T.NUMERO = :\"NUMERO\")) THEN"),
                           QStringLiteral("  BEGIN"),
                           QStringLiteral("    INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) VALUES (:\"CAMPO\", :\"SERIE\", :\"NUMERO\", :\"POSSE\");"),
                           QStringLiteral("    TIPO = 2;"),
                           QStringLiteral("  END"),
                           QStringLiteral("  SUSPEND;"),
                           QStringLiteral("END")});
                r.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
                r.ParamByName(QStringLiteral("SERIE")).SetString(serie);
                r.ParamByName(QStringLiteral("POSSE")).SetString(posse);
                r.ParamByName(QStringLiteral("SOLTA")).SetInteger(solta);
                r.ParamByName(QStringLiteral("FORCA")).SetInteger(forca ? 1 : 0);
                r.Open();
                novo = -1;
                novoLivre = false;
                for (; !r.Eof(); r.Next()) {
                    const int tipo = r.Fields(0).AsInteger();
                    if (tipo == 1) {
                        tomados.push_back({r.Fields(1).AsInteger(),
                                           r.Fields(2).IsNull() ? QString() : r.Fields(2).AsString().trimmed()});
                    } else if (r.Fields(1).IsNull()) {
                        // Sem a linha do contador, ou com ela em branco: 0.
                        novo = 0;
                    } else {
                        // O contador com um valor que não é um número
                        // positivo (zero, negativo) andou nesta ida, mas não
                        // dá número: -2, e a transação é desfeita.
                        novo = NumeroLido(r, 1);
                        if (novo <= 0) novo = ContadorInvalido;
                        novoLivre = novo > 0 && tipo == 2;
                    }
                }
                r.Close();
            };
            roda(0, false);
            QStringList outras;
            for (const TTomado& t : tomados)
                if (!t.Posse.isEmpty() && t.Posse != posse && !outras.contains(t.Posse)) outras << t.Posse;
            // Quase sempre os números são de processos vivos (as outras
            // estações vendendo): o servidor só é perguntado pela posse que
            // não confirmou há pouco.
            const QSet<QString> mortas = outras.isEmpty() ? QSet<QString>() : PossesMortasNoServidor(r, outras);
            for (const TTomado& t : tomados) {
                if (t.Numero == novo) continue;
                if (!t.Posse.isEmpty() && t.Posse != posse && !mortas.contains(t.Posse)) continue;
                if (EmInutilizacao(campo, serie, t.Numero)) continue;
                if (!TiraNaTransacao(db, campo, serie, t.Numero, t.Posse)) continue;
                // A linha de um número que já está num documento (ou
                // inutilizado) sai junto com a transação de quem chama.
                if (!tomado(t.Numero)) {
                    // O incremento que o contador tenha feito nesta ida (e a
                    // linha do número dele) volta: nenhum número fica para trás.
                    if (novo != -1) transacao.Desfaz();
                    else transacao.Confirma();
                    return -t.Numero;
                }
            }
            // Um número novo do contador; o pulado (já num documento, ou com
            // a linha de outro dono) não fica com linha deste processo, e a
            // transação desfeita (sem número válido) leva tudo.
            bool criouContador = false;
            for (int pulados = 0; pulados <= MaximoNumerosPulados + 1; ++pulados) {
                if (novo == ContadorInvalido) break;
                if (novo < 0) roda(0, true);
                if (novo == ContadorInvalido) break;
                if (novo == 0) {
                    // O contador sem linha (ou em branco) é criado como em
                    // GaranteContador, e o incremento vai de novo.
                    if (!falta || criouContador) break;
                    CriaContadorSeFalta(db, campo, -falta->Modelo, std::max(1, falta->NumeroEmMemoria));
                    criouContador = true;
                    novo = -1;
                    continue;
                }
                if (!novoLivre) {
                    novo = -1;
                    continue;
                }
                if (!tomado(novo)) {
                    transacao.Confirma();
                    return novo;
                }
                const int solta = novo;
                roda(solta, true);
            }
            // Sem número válido o contador fica como estava (quem chama recusa).
            transacao.Desfaz();
            return 0;
        });
        if (numero == 0) return 0;
        // Negativo: o de uma linha já tirada na transação de quem chama.
        if (numero < 0) return deu(-numero);
        if (TiraNaTransacao(db, campo, serie, numero, posse)) return deu(numero);
    }
    throw EQuor(QStringLiteral("Não foi possível reservar um número da numeração (%1, série %2): outras estações "
                               "tomaram cada número oferecido. Nada foi gravado; tente de novo.")
                    .arg(campo, serie));
}

void MarcaFaixaEmInutilizacao(const QString& campo, const QString& serie, int inicio, int fim, bool marca)
{
    const std::lock_guard<std::mutex> g(TravaEmInutilizacao);
    if (marca) {
        FaixasEmInutilizacao.push_back({campo, serie, inicio, fim});
        return;
    }
    for (auto it = FaixasEmInutilizacao.begin(); it != FaixasEmInutilizacao.end(); ++it)
        if (it->Campo == campo && it->Serie == serie && it->Inicio == inicio && it->Fim == fim) {
            FaixasEmInutilizacao.erase(it);
            return;
        }
}

bool ExisteNumero(TQuorDB& db, const QString& tabela, const QString& colunaNumero, int modelo, int serie, int numero,
                  int idIgnorado)
{
    TQuorQuery& q = db.Query2;
    PoeSQL(q, {QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela,
               QStringLiteral("WHERE MODELO = :MODELO AND SERIE = :SERIE AND ") + colunaNumero +
                   QStringLiteral(" = :NUMERO AND ID <> :ID")});
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
    q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero);
    q.ParamByName(QStringLiteral("ID")).SetInteger(idIgnorado);
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    return existe;
}

int RepeteNoConflito(const std::function<int()>& tentativa)
{
    TEsperaConflito espera;
    for (;;) {
        try {
            return tentativa();
        } catch (const std::exception& e) {
            // Outra estação está com a linha presa agora (o contador, quase
            // sempre): a tentativa já foi desfeita; espera um pouco e começa
            // de novo.
            if (!espera.TentaDeNovo(e)) throw;
            espera.Pausa();
        }
    }
}

// ---------------------------------------------------------------------------
// Importação

bool JaCadastrado(TTransacao& transacao, const QString& tabela, const QString& colunaNumero, const QString& chave,
                  int modelo, int serie, int numero, const QString& classe, const QString& avisoChave,
                  const QString& avisoNumero)
{
    TQuorDB& db = transacao.db();
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela + QStringLiteral(" WHERE CHAVE = :CHAVE"));
    q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
    q.Open();
    const bool mesmaChave = !q.Eof();
    q.Close();
    bool mesmoNumero = false;
    if (!mesmaChave) {
        PoeSQL(q, {QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela,
                   QStringLiteral("WHERE MODELO = :MODELO AND SERIE = :SERIE AND ") + colunaNumero +
                       QStringLiteral(" = :NUMERO")});
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
        q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero);
        q.Open();
        mesmoNumero = !q.Eof();
        q.Close();
    }
    if (!mesmaChave && !mesmoNumero) return false;
    transacao.Desfaz();
    DocumentoComum::Aviso(classe, QStringLiteral("importa"), __LINE__, mesmaChave ? avisoChave : avisoNumero);
    return true;
}

bool AvancaContadores(TQuorDB& db, const QString& campoSerie, const QString& campoNumero, int serie, int numero,
                      int& proximo)
{
    QString v;
    db.getConfig(campoSerie, v);
    const int serieGuardada = Tools->SoNumerosInt(v);
    db.getConfig(campoNumero, v);
    const int numeroGuardado = Tools->SoNumerosInt(v);
    const bool semNumero = v.trimmed().isEmpty();
    if (serie < serieGuardada || (serie == serieGuardada && numero < numeroGuardado)) return false;

    TQuorQuery& q = db.Query;
    const QString gravaOuCria =
        QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES (:CAMPO, :VALOR) MATCHING (CAMPO)");
    q.SetSQL(gravaOuCria);
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campoSerie);
    q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(serie));
    q.ExecSQL();
    if (serie > serieGuardada || semNumero) {
        q.SetSQL(gravaOuCria);
    } else {
        PoeSQL(q, {QStringLiteral("UPDATE CONFIG SET VALOR = :VALOR"),
                   QStringLiteral(" WHERE CAMPO = :CAMPO AND CAST(VALOR AS INTEGER) < :NUMERO")});
        q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero + 1);
    }
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campoNumero);
    q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(numero + 1));
    q.ExecSQL();
    db.getConfig(campoNumero, v);
    proximo = Tools->SoNumerosInt(v);
    return true;
}

namespace {

QString AvisoDaForma(QString motivo)
{
    if (motivo.isEmpty()) return QString();
    while (motivo.endsWith(QLatin1Char('.'))) motivo.chop(1);
    return QStringLiteral("O arquivo não foi importado: %1.").arg(motivo);
}

} // namespace

QString LeNaFormaOficial(const QString& texto, TTipoArquivoDFe tipo, TArvoreDeFora& arvore)
{
    arvore.reset();
    const std::vector<TCampoNumericoXml>& campos = tipo == TTipoArquivoDFe::NFe   ? CamposNumericosNFe()
                                                   : tipo == TTipoArquivoDFe::CTe ? CamposNumericosCTe()
                                                                                  : CamposNumericosMDFe();
    if (const QString numeros = ConferirNumerosXml(texto, campos); !numeros.isEmpty()) return numeros;
    QString motivo;
    arvore = LeArquivoDeFora(texto, motivo);
    if (arvore) motivo = ConfereFormaOficialDaArvore(arvore.get(), tipo, SchemasConfiguradosNaEmissao());
    if (motivo.isEmpty()) return QString();
    arvore.reset();
    return AvisoDaForma(motivo);
}

bool TrazDocumento(_xmlDoc* arvore, TTipoArquivoDFe tipo)
{
    const xmlNode* raiz = arvore ? xmlDocGetRootElement(arvore) : nullptr;
    if (!raiz) return false;
    const QString nome = QString::fromUtf8(reinterpret_cast<const char*>(raiz->name));
    return FormaDoInvolucro(tipo, nome) || FormaDoDocumento(tipo, nome);
}

QString ConfereLeiaute(const QString& nome, bool rodoviario, const QString& chave, int serie, int numero)
{
    if (!rodoviario) return nome + QStringLiteral(" de modal diferente do rodoviário — fora do escopo deste sistema.");
    if (chave.size() != 44) return QStringLiteral("XML sem chave de acesso válida.");
    if (serie < 0 || serie > 999 || numero < 1 || numero > 999999999)
        return QStringLiteral("Série %1 ou número %2 fora do leiaute (série de 0 a 999, número de 1 a 999999999): o "
                              "arquivo não foi importado.")
            .arg(serie)
            .arg(numero);
    return QString();
}

int IdPorNumero(const QString& tabela, const QString& colunaNumero, int modelo, int serie, int numero)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    PoeSQL(q, {QStringLiteral("SELECT FIRST 1 ID FROM ") + tabela,
               QStringLiteral("WHERE MODELO = :MODELO AND SERIE = :SERIE AND ") + colunaNumero +
                   QStringLiteral(" = :NUMERO ORDER BY ID")});
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    q.ParamByName(QStringLiteral("SERIE")).SetInteger(serie);
    q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

bool GravaFilhosDoImportado(TQuorDB& db, const QString& tabela, int id, const std::function<void()>& grava,
                            QString& erro)
{
    try {
        TTransacao transacao(db);
        grava();
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        // Os filhos já saíram com o escopo da transação.
        erro = TextoErro(e);
        // O cabeçalho já foi confirmado pelo modelo: sai de novo (os filhos
        // vão junto).
        try {
            TQuorDB apaga;
            apaga.Query.SetSQL(QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
            apaga.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            apaga.Query.ExecSQL();
            apaga.Conexao.Commit();
        } catch (...) {
        }
        return false;
    }
}

namespace {

// O texto do primeiro xJust do evento (vazio quando o arquivo não o traz:
// o documento gravado com o protocolo do cancelamento).
QString JustificativaDoEvento(const QString& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("xJust"))
            return r.readElementText().trimmed();
    }
    return QString();
}

}  // namespace

void GravaCancelamentoImportado(TQuorDB& db, const TCancelamentoImportado& c)
{
    TQuorQuery& q = db.Query;
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("INSERT INTO ") + c.TabelaEventos + QStringLiteral(" (") + c.ColunaId +
             QStringLiteral(", TIPO, SEQUENCIA, DATA_HORA, TPAMB, CHAVE, DESCR, NPROT, CSTAT, XMOTIVO, XML)"));
    q.AddSQL(QStringLiteral("VALUES (:ID_DOC, 1, 1, :DATA_HORA, :TPAMB, :CHAVE, :DESCR, :NPROT, :CSTAT, :XMOTIVO, :XML)"));
    q.ParamByName(QStringLiteral("ID_DOC")).SetInteger(c.Id);
    if (c.Registro.isValid()) q.ParamByName(QStringLiteral("DATA_HORA")).SetDateTime(c.Registro);
    else q.ParamByName(QStringLiteral("DATA_HORA")).Clear();
    q.ParamByName(QStringLiteral("TPAMB")).SetInteger(c.TpAmb);
    const auto textoOuNulo = [&q](const char* campo, const QString& valor) {
        if (valor.trimmed().isEmpty()) q.ParamByName(QString::fromLatin1(campo)).Clear();
        else q.ParamByName(QString::fromLatin1(campo)).SetString(valor);
    };
    textoOuNulo("CHAVE", Tools->LimpaDoc(c.Chave).left(44));
    textoOuNulo("DESCR", Tools->LimpaTexto(JustificativaDoEvento(c.XML), true, 1000));
    textoOuNulo("NPROT", Tools->SoNumeros(c.NProt, true).left(60));
    q.ParamByName(QStringLiteral("CSTAT")).SetInteger(c.CStat);
    textoOuNulo("XMOTIVO", Tools->LimpaTexto(c.XMotivo, true, 255));
    textoOuNulo("XML", c.XML);
    q.ExecSQL();
}

// ---------------------------------------------------------------------------
// Gravação do cabeçalho

bool ConfereGravacao(const QString& classe, const TNomeDocumento& nome, int acao, int id, bool serieValida, int numero)
{
    const auto recusa = [&](const QString& mensagem) {
        DocumentoComum::Aviso(classe, QStringLiteral("salvar"), __LINE__, mensagem);
        return false;
    };
    if (acao != 1 && acao != 2)
        return recusa(QStringLiteral("Ação inválida para salvar ") + nome.Artigo + QLatin1Char(' ') + nome.Nome +
                      QLatin1Char('!'));
    if (acao == 2 && id <= 0) return recusa(nome.Nome + QStringLiteral(" sem ID para editar!"));
    if (!serieValida) return recusa(QStringLiteral("Série inválida (use de 0 a 999)!"));
    if (acao == 2 && numero != 0 && (numero < 1 || numero > 999999999))
        return recusa(QStringLiteral("Número d") + nome.Artigo + QLatin1Char(' ') + nome.Nome +
                      QStringLiteral(" inválido (use de 1 a 999999999)!"));
    return true;
}

bool ConfereImportacao(const QString& classe, const TNomeDocumento& nome, bool veio, bool modeloValido,
                       const QString& modelos, const QString& chave, bool confereSituacao, int situacao)
{
    const auto recusa = [&](const QString& mensagem) {
        DocumentoComum::Aviso(classe, QStringLiteral("importa"), __LINE__, mensagem);
        return false;
    };
    const QString artigo = nome.Artigo.toUpper() + QLatin1Char(' ') + nome.Nome;
    if (!veio)
        return recusa(artigo + QStringLiteral(" não foi informad") + nome.Artigo + QStringLiteral(" para importar!"));
    if (!modeloValido)
        return recusa(QStringLiteral("Modelo d") + nome.Artigo + QLatin1Char(' ') + nome.Nome +
                      QStringLiteral(" inválido (use ") + modelos + QStringLiteral(")!"));
    if (Tools->LimpaDoc(chave).size() != 44)
        return recusa(artigo + QStringLiteral(" importad") + nome.Artigo +
                      QStringLiteral(" precisa da chave de acesso!"));
    // 1: a situação que o arquivo só diz, à espera da consulta
    if (confereSituacao && situacao != 1 && situacao != 2 && situacao != 4)
        return recusa(QStringLiteral("Só entra por importação ") + nome.Artigo + QLatin1Char(' ') + nome.Nome +
                      QStringLiteral(" autorizado ou cancelado na SEFAZ!"));
    return true;
}

int ModeloDoDocumento(TQuorDB& db, const QString& tabela, int id)
{
    // Só leitura: o escopo a desfaz ao sair.
    TTransacao leitura(db);
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT MODELO FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const int modelo = q.Eof() ? -1 : (q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger());
    q.Close();
    return modelo;
}

void MontaClone(TQuorQuery& q, const QString& tabela, const QString& copiadas, const QStringList& novas,
                const QStringList& valores, int idAntigo)
{
    PoeSQL(q,
           {QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + copiadas + QLatin1Char(','),
            QStringLiteral("  ") + novas.join(QStringLiteral(", ")) + QStringLiteral(", DATA_CADASTRO, HORA_CADASTRO)"),
            QStringLiteral("SELECT ") + copiadas + QLatin1Char(','),
            QStringLiteral("  ") + valores.join(QStringLiteral(", ")) +
                QStringLiteral(", CAST(:DATA_CADASTRO AS DATE), CAST(:HORA_CADASTRO AS TIME)"),
            QStringLiteral("FROM ") + tabela + QStringLiteral(" WHERE ID = :ID_ANTIGO"),
            QStringLiteral("RETURNING ID")});
    q.ParamByName(QStringLiteral("ID_ANTIGO")).SetInteger(idAntigo);
    DocumentoComum::PoeAgoraNaUF(q, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"));
}

int IDDevolvido(TQuorQuery& q)
{
    q.Open();
    const int id = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return id;
}

QStringList ColunaStatus(const QString& alias, const QStringList& textos, const QString& antes,
                         const QString& comArquivo)
{
    QStringList linhas = {QStringLiteral("       TRIM(") + antes + QStringLiteral("CASE ") + alias +
                          QStringLiteral(".SITUACAO")};
    for (qsizetype i = 0; i < textos.size(); ++i)
        linhas << QStringLiteral("              WHEN %1 THEN '%2'").arg(i).arg(textos.at(i));
    linhas << QStringLiteral("              ELSE '-'")
           << (antes.isEmpty() ? QStringLiteral("            END) ||") : QStringLiteral("            END END) ||"))
           << QStringLiteral("       COALESCE(' [' || CAST(NULLIF(") + alias +
                  QStringLiteral(".CSTAT, 0) AS VARCHAR(4)) || ']', '')") +
                  (comArquivo.isEmpty() ? QStringLiteral(" AS STATUS") : QStringLiteral(" ||"));
    // O documento que a SEFAZ tem e cujo XML o sistema não guarda (outra
    // assinatura achada na consulta, retomada sem o arquivo): a lista diz.
    if (!comArquivo.isEmpty())
        linhas << QStringLiteral("       CASE WHEN ") + alias + QStringLiteral(".SITUACAO IN (") + comArquivo +
                      QStringLiteral(") AND ") + alias + QStringLiteral(".XML IS NULL THEN CAST(' - ") + ArquivoAusente +
                      QStringLiteral("' AS VARCHAR(40)) ELSE '' END AS STATUS");
    return linhas;
}

QString StatusAguardandoConfirmacao(const QString& alias, const QString& modelos)
{
    // Tentada por um processo cuja conexão o servidor já não lista: ninguém
    // está mandando; a próxima transmissão consulta a chave e retoma.
    return QStringLiteral("CASE WHEN %1.SITUACAO = 1 AND EXISTS (SELECT 1 FROM DOC_ENVIOS E WHERE E.ID_DOC = %1.ID "
                          "AND E.MODELO IN (%2) AND E.RESULTADO = 0) AND NOT EXISTS (SELECT 1 FROM DOC_ENVIOS E "
                          "WHERE E.ID_DOC = %1.ID AND E.MODELO IN (%2) AND E.RESULTADO = 0 AND E.TENTATIVA IS NOT "
                          "NULL) THEN 'Aguardando confirmação da SEFAZ' "
                          "WHEN %1.SITUACAO = 1 AND EXISTS (SELECT 1 FROM DOC_ENVIOS E WHERE E.ID_DOC = %1.ID "
                          "AND E.MODELO IN (%2) AND E.RESULTADO = 0 AND E.POSSE CONTAINING '@') AND NOT EXISTS "
                          "(SELECT 1 FROM DOC_ENVIOS E WHERE E.ID_DOC = %1.ID AND E.MODELO IN (%2) AND E.RESULTADO = 0 "
                          "AND E.TENTATIVA IS NOT NULL AND %3) "
                          "THEN '%4' ELSE ")
        .arg(alias, modelos, PosseVivaNoServidor(QStringLiteral("E.POSSE")), EnvioInterrompido);
}

namespace {

QString DataDaLista(const QString& alias, const QStringList& datas)
{
    QStringList colunas;
    for (const QString& d : datas) colunas << alias + QLatin1Char('.') + d;
    return QStringLiteral("COALESCE(") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString CondicaoPeriodo(const QString& alias, const QStringList& datas)
{
    return QStringLiteral("  AND ") + DataDaLista(alias, datas) + QStringLiteral(" BETWEEN :DTINI AND :DTFIM");
}

QString OrdemPeriodo(const QString& alias, const QStringList& datas)
{
    return QStringLiteral("ORDER BY ") + DataDaLista(alias, datas) + QStringLiteral(" DESC, ") + alias +
           QStringLiteral(".ID DESC");
}

// ---------------------------------------------------------------------------
// Mudanças de situação

void PoeTextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.trimmed().isEmpty())
        q.ParamByName(nome).Clear();
    else
        q.ParamByName(nome).SetString(valor);
}

void PoeDataHoraOuNulo(TQuorQuery& q, const QString& nome, const QDateTime& valor)
{
    if (valor.isValid())
        q.ParamByName(nome).SetDateTime(valor);
    else
        q.ParamByName(nome).Clear();
}

QString ChaveLimpa(const QString& chave)
{
    return Tools->LimpaDoc(chave).left(44);
}

QString ProtocoloLimpo(const QString& protocolo)
{
    return Tools->SoNumeros(protocolo, true).left(60);
}

void PoeChave(TQuorQuery& q, const QString& chave)
{
    PoeTextoOuNulo(q, QStringLiteral("CHAVE"), ChaveLimpa(chave));
}

void PoeProtocolo(TQuorQuery& q, const QString& protocolo)
{
    PoeTextoOuNulo(q, QStringLiteral("NPROT"), ProtocoloLimpo(protocolo));
}

void PoeMotivo(TQuorQuery& q, const QString& motivo)
{
    PoeTextoOuNulo(q, QStringLiteral("XMOTIVO"), Tools->LimpaTexto(motivo, true, 255));
}

void MontaMarca(TQuorQuery& q, const QString& tabela, int id, const QDateTime& emissao, const QString& conjunto,
                const QString& condicao)
{
    QStringList linhas = {QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET"),
                          QStringLiteral("  SITUACAO = 1, DATA_EMISSAO = :DATA_EMISSAO, HORA_EMISSAO = :HORA_EMISSAO") +
                              conjunto,
                          QStringLiteral(" WHERE ID = :ID AND SITUACAO IN (0, 3)")};
    if (!condicao.isEmpty()) linhas << condicao;
    linhas << QStringLiteral("RETURNING ID");
    PoeSQL(q, linhas);
    q.ParamByName(QStringLiteral("DATA_EMISSAO")).SetDate(emissao.date());
    q.ParamByName(QStringLiteral("HORA_EMISSAO")).SetTime(emissao.time());
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
}

bool RodaMarca(TQuorDB& db, const QString& classe, const QString& frase)
{
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.Open();
        const bool casou = !q.Eof() && !q.Fields(0).IsNull();
        q.Close();
        transacao.Confirma();
        return casou;
    } catch (const EBanco& e) {
        // Outra estação marcou o mesmo documento ao mesmo tempo e ainda não
        // confirmou: ele não é desta estação (a mesma resposta de quem perde
        // a marca). O escopo já desfez a tentativa.
        if (e.EhConflito()) return false;
        DocumentoComum::Falha(db, classe, QStringLiteral("marcaTransmitindo"), __LINE__, frase, e);
    } catch (const std::exception& e) {
        DocumentoComum::Falha(db, classe, QStringLiteral("marcaTransmitindo"), __LINE__, frase, e);
    }
}

void MontaRetorno(TQuorQuery& q, const QString& tabela, int id, const TResposta& r, const QStringList& extras,
                  const QString& condicao)
{
    QStringList linhas = {QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET"),
                          QStringLiteral("  SITUACAO = :SITUACAO, CSTAT = :CSTAT, XMOTIVO = :XMOTIVO,"),
                          QStringLiteral("  CHAVE = :CHAVE, NPROT = :NPROT,"),
                          QStringLiteral("  DATA_AUTORIZACAO = :DATA_AUTORIZACAO, XML = :XML")};
    linhas << extras << QStringLiteral(" WHERE ID = :ID AND SITUACAO IN (0, 1, 3)") + condicao
           << QStringLiteral("RETURNING ID");
    PoeSQL(q, linhas);
    q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(r.Situacao);
    q.ParamByName(QStringLiteral("CSTAT")).SetInteger(r.cStat);
    PoeMotivo(q, r.xMotivo);
    PoeChave(q, r.Chave);
    PoeProtocolo(q, r.nProt);
    PoeDataHoraOuNulo(q, QStringLiteral("DATA_AUTORIZACAO"), r.DataAutorizacao);
    PoeTextoOuNulo(q, QStringLiteral("XML"), r.XML);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
}

void MontaConsulta(TQuorQuery& q, const QString& tabela, int id, const TResposta& r, const QString& definitivas,
                   const QStringList& extras, const QString& condicao)
{
    const int situacao = r.Situacao;
    const QString chave = ChaveLimpa(r.Chave);
    const QString protocolo = ProtocoloLimpo(r.nProt);
    const bool comChave = !chave.isEmpty();
    // O protocolo de autorização: o da resposta autorizada, ou o que a
    // resposta de um documento cancelado ou denegado traz; nunca apagado por
    // uma resposta que não o traz.
    const QString autorizacao = ProtocoloLimpo(r.nProtAutorizacao);
    const bool autorizado = situacao == 2 || situacao == SituacaoOutroConteudo;
    const QString protocoloGravado = autorizado && !protocolo.isEmpty() ? protocolo : autorizacao;
    const bool comProtocolo = situacao >= 2 && situacao <= SituacaoOutroConteudo && !protocoloGravado.isEmpty();
    const bool comData = autorizado && r.DataAutorizacao.isValid();
    const bool comXML = !r.XML.trimmed().isEmpty();
    const bool comXMLCancelado = !r.XMLCancelado.trimmed().isEmpty();
    QStringList linhas = {QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET"),
                          QStringLiteral("  SITUACAO = :SITUACAO, CSTAT = :CSTAT, XMOTIVO = :XMOTIVO")};
    if (comChave) linhas << QStringLiteral(", CHAVE = :CHAVE");
    if (comProtocolo) linhas << QStringLiteral(", NPROT = :NPROT");
    if (comData) linhas << QStringLiteral(", DATA_AUTORIZACAO = :DATA_AUTORIZACAO");
    if (comXML) linhas << QStringLiteral(", XML = :XML");
    // Outra assinatura na SEFAZ: o XML guardado não é o autorizado e não fica.
    else if (r.SemArquivo)
        linhas << QStringLiteral(", XML = NULL");
    if (comXMLCancelado) linhas << QStringLiteral(", XML_CANCELADO = :XML_CANCELADO");
    linhas << extras;
    // Rejeitado só vale para quem ainda não tem resposta definitiva: o XML
    // assinado e enviado de um documento autorizado nunca seria trocado.
    linhas << QStringLiteral(" WHERE ID = :ID AND SITUACAO IN ") +
                  (situacao == 3 ? QStringLiteral("(1, 3)") : definitivas) + condicao
           << QStringLiteral("RETURNING ID");
    PoeSQL(q, linhas);
    q.ParamByName(QStringLiteral("SITUACAO")).SetInteger(situacao);
    q.ParamByName(QStringLiteral("CSTAT")).SetInteger(r.cStat);
    PoeMotivo(q, r.xMotivo);
    if (comChave) q.ParamByName(QStringLiteral("CHAVE")).SetString(chave);
    if (comProtocolo) q.ParamByName(QStringLiteral("NPROT")).SetString(protocoloGravado);
    if (comData) q.ParamByName(QStringLiteral("DATA_AUTORIZACAO")).SetDateTime(r.DataAutorizacao);
    if (comXML) q.ParamByName(QStringLiteral("XML")).SetString(r.XML);
    if (comXMLCancelado) q.ParamByName(QStringLiteral("XML_CANCELADO")).SetString(r.XMLCancelado);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
}

// ---------------------------------------------------------------------------
// Situação das travas de edição

QString SituacaoNaFrase(int situacao, int ultima)
{
    static const char* const textos[] = {"em rascunho", "sendo transmitido", "autorizado", "rejeitado",
                                         "cancelado",   "denegado",          "encerrado"};
    if (situacao == SituacaoOutroConteudo) return QStringLiteral("autorizado na SEFAZ com outro conteúdo");
    if (situacao < 0 || situacao > ultima || situacao > 6) return QStringLiteral("em situação desconhecida");
    return QString::fromUtf8(textos[situacao]);
}

bool LiberaEdicao(const QString& unidade, const QString& rotina, const QString& nome, int situacao,
                  const QString& texto)
{
    if (situacao == 0 || situacao == 3) return true;
    if (Tools)
        Tools->Aviso(Local(unidade, rotina, __LINE__), QStringLiteral("Este ") + nome + QStringLiteral(" está ") +
                                                           texto + QStringLiteral(" e não pode mais ser alterado!"));
    return false;
}

int SituacaoNaConsulta(TQuorQuery& q, const QString& tabela, int id)
{
    q.SetSQL(QStringLiteral("SELECT SITUACAO FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const int situacao = q.Eof() ? -1 : (q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger());
    q.Close();
    return situacao;
}

int SituacaoDoDocumento(const QString& tabela, int id)
{
    TQuorDB db;
    return SituacaoNaConsulta(db.Query, tabela, id);
}

int SituacaoPeloFilho(const QString& tabela, const QString& filha, const QString& colunaPai, int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    PoeSQL(q, {QStringLiteral("SELECT D.SITUACAO FROM ") + filha + QStringLiteral(" F"),
               QStringLiteral("  INNER JOIN ") + tabela + QStringLiteral(" D ON D.ID = F.") + colunaPai,
               QStringLiteral("WHERE F.ID = :ID")});
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    return q.Eof() ? -1 : (q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger());
}

namespace {

std::function<void(const QString&, int)> AntesDeConfirmarNoDocumento;

// Prende a linha do documento na transação do escopo quando ele está
// editável; senão desfaz o escopo, avisa e false.
bool PrendeEmEdicao(TTransacao& transacao, const TTravaDeEdicao& trava, int id)
{
    TQuorQuery& q = transacao.db().Query;
    PoeSQL(q, {QStringLiteral("UPDATE ") + trava.Tabela +
                   QStringLiteral(" SET SITUACAO = SITUACAO WHERE ID = :ID AND SITUACAO IN (0, 3)"),
               trava.Condicao, QStringLiteral("RETURNING ID")});
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const bool presa = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (presa) return true;
    const int situacao = SituacaoNaConsulta(q, trava.Tabela, id);
    // Nenhum aviso com a transação aberta.
    transacao.Desfaz();
    if (situacao < 0) {
        if (Tools) Tools->Aviso(Local(trava.Unidade, trava.Rotina, __LINE__), trava.NaoExiste);
        return false;
    }
    if (!trava.Libera(id, situacao)) return false;
    // Editável de novo na leitura seguinte: mudou entre as duas agora.
    if (Tools) Tools->Aviso(Local(trava.Unidade, trava.Rotina, __LINE__), trava.Mudou);
    return false;
}

// O documento preso, a gravação de quem chama e a confirmação; 1 quando gravou.
int GravaComODocumentoPreso(TTransacao& transacao, const TTravaDeEdicao& trava, int id,
                            const std::function<bool()>& grava)
{
    if (!PrendeEmEdicao(transacao, trava, id) || !grava()) return 0;
    if (AntesDeConfirmarNoDocumento) AntesDeConfirmarNoDocumento(trava.Tabela, id);
    transacao.Confirma();
    return 1;
}

} // namespace

bool GravaNoDocumentoEmEdicao(TQuorDB& db, const TTravaDeEdicao& trava, int id,
                              const std::function<bool(TTransacao&)>& grava)
{
    if (id <= 0) return false;
    return RepeteNoConflito([&] {
               TTransacao transacao(db);
               return GravaComODocumentoPreso(transacao, trava, id, [&] { return grava(transacao); });
           }) != 0;
}

bool GravaNoDocumentoPelaLinha(TQuorDB& db, const TTravaDeEdicao& trava, const QStringList& dono, int id,
                               const QString& rotina, const QString& semDono,
                               const std::function<bool(TTransacao&, int idDoc)>& grava)
{
    if (id <= 0) return false;
    return RepeteNoConflito([&] {
               TTransacao transacao(db);
               TQuorQuery& q = db.Query;
               PoeSQL(q, dono);
               q.ParamByName(QStringLiteral("ID")).SetInteger(id);
               q.Open();
               const int idDoc = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
               q.Close();
               if (idDoc <= 0) {
                   transacao.Desfaz();
                   if (Tools) Tools->Aviso(Local(trava.Unidade, rotina, __LINE__), semDono);
                   return 0;
               }
               return GravaComODocumentoPreso(transacao, trava, idDoc, [&] { return grava(transacao, idDoc); });
           }) != 0;
}

void DefineAntesDeConfirmarNoDocumento(std::function<void(const QString& tabela, int id)> chamada)
{
    AntesDeConfirmarNoDocumento = std::move(chamada);
}

QString MotivoOutroConteudo(const QString& xMotivo, const QString& digestSefaz)
{
    // O motivo é gravado em maiúsculas: o digest vai em hexadecimal, que não
    // muda com isso (o Base64 mudaria).
    const QByteArray digest = QByteArray::fromBase64(digestSefaz.trimmed().toLatin1());
    return QStringLiteral("%1 - com outro conteúdo: o digest autorizado na SEFAZ é %2 (hexadecimal)")
        .arg(xMotivo.trimmed(), QString::fromLatin1(digest.toHex()).toUpper());
}

QStringList AvisoOutroConteudo(const QString& doc, const QString& digestSefaz, const QString& digestLocal)
{
    return {QStringLiteral("ATENÇÃO: a SEFAZ autorizou esta chave com OUTRO CONTEÚDO, não com o XML que temos (digest "
                           "autorizado %1; o do nosso XML, %2).")
                .arg(digestSefaz.trimmed(), digestLocal.trimmed()),
            QStringLiteral("%1 fica na situação de documento autorizado na SEFAZ com outro conteúdo: com o protocolo "
                           "e a situação da SEFAZ, mas sem os valores daqui nos totais, na impressão ou na exportação, "
                           "que não são os autorizados.")
                .arg(doc),
            QStringLiteral("Para sair desta situação, baixe o XML autorizado pela chave no portal da SEFAZ (com o "
                           "certificado da empresa) ou peça-o a quem o emitiu, e use Importar XMLs na tela da lista: "
                           "conferido com o digest registrado na SEFAZ, ele toma o lugar da versão guardada, e o "
                           "documento fica autorizado, impresso e contado como a SEFAZ o tem.")};
}

QString DigestDoMotivoOutroConteudo(const QString& motivo)
{
    // O motivo vai gravado limpo (maiúsculas, talvez sem acentos): o digest
    // é a palavra depois de "é".
    static const QRegularExpression hexa(QStringLiteral("DIGEST AUTORIZADO NA SEFAZ\\s+\\S+\\s+([0-9A-F]+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return hexa.match(motivo).captured(1).toUpper();
}

QString ConfereVersaoAutorizada(const QString& tabela, int id, const QString& digestArquivo, bool autorizado,
                                const QString& nProtArquivo, const QString& doc)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT XMOTIVO, NPROT FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const QString motivo = q.Eof() ? QString() : q.Fields(0).AsString();
    const QString protocolo = q.Eof() ? QString() : ProtocoloLimpo(q.Fields(1).AsString());
    q.Close();
    const QString sefaz = DigestDoMotivoOutroConteudo(motivo);
    const QString arquivo =
        QString::fromLatin1(QByteArray::fromBase64(digestArquivo.trimmed().toLatin1()).toHex()).toUpper();
    if (!autorizado)
        return QStringLiteral("O arquivo não traz o protocolo de autorização da SEFAZ ao lado do documento: ele não "
                              "toma o lugar da versão guardada %1. Importe o XML autorizado (com o protocolo), o "
                              "que o portal da SEFAZ entrega pela chave.")
            .arg(doc);
    if (sefaz.isEmpty() || arquivo.isEmpty() || sefaz != arquivo)
        return QStringLiteral("Este arquivo não é a versão que a SEFAZ autorizou %1: o digest da assinatura dele "
                              "(%2) não é o que a SEFAZ registrou (%3). Importe o XML baixado pela chave no portal "
                              "da SEFAZ (com o certificado da empresa).")
            .arg(doc, arquivo.isEmpty() ? QStringLiteral("nenhum") : arquivo,
                 sefaz.isEmpty() ? QStringLiteral("não gravado; consulte de novo") : sefaz);
    const QString doArquivo = ProtocoloLimpo(nProtArquivo);
    if (!protocolo.isEmpty() && !doArquivo.isEmpty() && protocolo != doArquivo)
        return QStringLiteral("O protocolo deste arquivo (%1) não é o que a SEFAZ deu na consulta %2 (%3): o "
                              "arquivo não foi importado.")
            .arg(doArquivo, doc, protocolo);
    return QString();
}

namespace {
// A tabela de eventos do documento e a coluna que liga o evento a ele.
std::pair<QString, QString> EventosDa(const QString& tabela)
{
    if (tabela == QLatin1String("NF")) return {QStringLiteral("NF_EVENTOS"), QStringLiteral("ID_NF")};
    if (tabela == QLatin1String("CTE")) return {QStringLiteral("CTE_EVENTOS"), QStringLiteral("ID_CTE")};
    if (tabela == QLatin1String("MDFE")) return {QStringLiteral("MDFE_EVENTOS"), QStringLiteral("ID_MDFE")};
    throw EQuor(QStringLiteral("Tabela de documento sem eventos conhecidos: %1.").arg(tabela));
}
} // namespace

QList<int> TiraOutroConteudo(TQuorQuery& q, const QString& tabela, int id)
{
    // Os eventos registrados da chave (cancelamento, carta de correção,
    // encerramento...) valem para o documento autorizado também: soltos do
    // documento antes de ele sair, voltam para ele com o mesmo ID.
    const auto [eventos, coluna] = EventosDa(tabela);
    QList<int> soltos;
    q.SetSQL(QStringLiteral("SELECT ID FROM %1 WHERE %2 = :ID ORDER BY ID").arg(eventos, coluna));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    while (!q.Eof()) {
        soltos << q.Fields(0).AsInteger();
        q.Next();
    }
    q.Close();
    if (!soltos.isEmpty()) {
        q.SetSQL(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = :ID").arg(eventos, coluna));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
    }
    q.SetSQL(QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE ID = :ID AND SITUACAO = %1 RETURNING ID")
                 .arg(SituacaoOutroConteudo));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const bool saiu = !q.Eof();
    q.Close();
    if (!saiu)
        throw EQuor(QStringLiteral("O documento saiu da situação de autorizado com outro conteúdo enquanto o arquivo "
                                   "era importado (outra estação o mudou); nada foi trocado."));
    return soltos;
}

void DevolveEventos(TQuorQuery& q, const QString& tabela, int id, const QList<int>& eventos)
{
    const auto [tabelaEventos, coluna] = EventosDa(tabela);
    for (const int evento : eventos) {
        q.SetSQL(QStringLiteral("UPDATE %1 SET %2 = :ID WHERE ID = :EVENTO AND %2 IS NULL").arg(tabelaEventos, coluna));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("EVENTO")).SetInteger(evento);
        q.ExecSQL();
    }
}

void RecusaVersoesAbertas(TQuorQuery& q, int modelo, int id)
{
    // A versão que outro processo vivo está mandando ou consultando agora é
    // dele até o desfecho: nada muda debaixo dele.
    q.SetSQL(QStringLiteral("SELECT FIRST 1 1 FROM DOC_ENVIOS E WHERE E.ID_DOC = :ID AND E.MODELO = :MODELO AND "
                            "E.RESULTADO = :ENVIANDO AND E.TENTATIVA IS NOT NULL AND COALESCE(E.POSSE, '') <> :POSSE "
                            "AND DATEDIFF(SECOND FROM E.TENTATIVA TO CURRENT_TIMESTAMP) <= :PRAZO AND ") +
             PosseVivaNoServidor(QStringLiteral("E.POSSE")));
    q.ParamByName(QStringLiteral("ENVIANDO")).SetInteger(rdEnviando);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    q.ParamByName(QStringLiteral("POSSE")).SetString(PosseDoProcesso());
    q.ParamByName(QStringLiteral("PRAZO")).SetInteger(PrazoPosseDocumentoSegundos);
    q.Open();
    const bool comOutro = !q.Eof();
    q.Close();
    if (comOutro)
        throw EQuor(QStringLiteral("Outra estação está transmitindo ou consultando este documento agora; nada foi "
                                   "trocado. Importe o arquivo de novo quando ela terminar."));
    q.SetSQL(QStringLiteral("UPDATE DOC_ENVIOS SET RESULTADO = :RECUSADO WHERE ID_DOC = :ID AND MODELO = :MODELO AND "
                            "RESULTADO = :ENVIANDO"));
    q.ParamByName(QStringLiteral("RECUSADO")).SetInteger(rdRecusado);
    q.ParamByName(QStringLiteral("ENVIANDO")).SetInteger(rdEnviando);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
    q.ExecSQL();
}

void IncluiComID(TQuorQuery& q)
{
    QString sql = q.SQL();
    const int colunas = sql.indexOf(QLatin1Char('('));
    const int valores = sql.indexOf(QLatin1Char('('), sql.indexOf(QStringLiteral("VALUES")));
    if (colunas < 0 || valores < 0) throw EQuor(QStringLiteral("Inclusão sem colunas para pôr o ID."));
    sql.insert(valores + 1, QStringLiteral(":ID, "));
    sql.insert(colunas + 1, QStringLiteral("ID, "));
    q.SetSQL(sql);
}

QString MotivoAConfirmar(int cStat, const QString& xMotivo)
{
    return QStringLiteral("Importado de arquivo: a situação que ele diz (%1) aguarda a confirmação da SEFAZ; consulte "
                          "a chave.")
        .arg(xMotivo.trimmed().isEmpty() ? QStringLiteral("cStat %1").arg(cStat)
                                         : QStringLiteral("cStat %1 - %2").arg(cStat).arg(xMotivo.trimmed()));
}

} // namespace DocumentoComum
