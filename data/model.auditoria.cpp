/*
 * Writes one audit row per change and reads the rows of a period back into an item model. Both
 * paths open their own TQuorDB and bind their values as parameters, so no connection is carried
 * from one call to the next. They part on failure: writing swallows the error, tries to leave a
 * log line and returns false, while a failing query in the read path becomes an EQuor with the
 * text built here. Texts are cut to the column sizes from the header before they are written.
 */
#include "data/model.auditoria.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "platform/ArquivoPrivado.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QFile>
#include <QStandardItemModel>

namespace {

const QString ClasseAuditoriaModel = QStringLiteral("TAuditoriaModel");

// Corta o texto em n caracteres sem partir um par substituto.
QString Corta(const QString& texto, int n)
{
    if (texto.size() <= n) return texto;
    int fim = n;
    // Sizes count UTF-16 units, so a cut can fall between the two halves of one character. With n
    // = 30 and a high surrogate at index 29, fim drops to 29 and the character is left out whole.
    if (fim > 0 && texto[fim - 1].isHighSurrogate()) --fim;
    return texto.left(fim);
}

// Linha do log de erros quando nem o objeto de conexão pôde ser criado (no
// mesmo formato do registro de falhas do objeto de conexão).
void GravaLogSemConexao(const QString& metodo, const QString& mensagem)
{
    // Called from the handlers of registra, which must not throw, so a failure to write the log
    // itself is dropped here.
    try {
        const QString linha = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                              QStringLiteral(" - TQuorDB - ") + metodo + QStringLiteral(": ") + mensagem +
                              QLatin1Char('\n');
        AcrescentarArquivoPrivado(CaminhoPrograma(QStringLiteral(".\\Erros.log")), linha.toUtf8());
    } catch (...) {
    }
}

} // namespace

bool TAuditoriaModel::registra(const QString& tabela, const QString& campo, const QString& valorAntigo,
                               const QString& valorNovo, const QString& identificacao)
{
    const QString metodo = ClasseAuditoriaModel + QStringLiteral(".registra");
    // Declared outside the try so that the handler can tell the cases apart: a null db means the
    // connection object could not be built.
    std::unique_ptr<TQuorDB> db;
    try {
        db = std::make_unique<TQuorDB>();
        int idUsuario = 0;
        QString usuario;
        if (const std::shared_ptr<IConfigSessao> config = PapelDoConfig<IConfigSessao>()) {
            idUsuario = config->GetUsuarioID();
            usuario = config->GetUsuarioNome().trimmed();
        }
        // With no session, or a blank user name, the row is signed ADM; without a session the id
        // also stays 0.
        if (usuario.isEmpty()) usuario = QStringLiteral("ADM");
        // One clock reading feeds both DATA and HORA; two readings around midnight could pair the
        // old day with the new time.
        const QDateTime agora = QDateTime::currentDateTime();

        TQuorQuery& q = db->Query;
        q.SetSQL(QStringLiteral("INSERT INTO AUDITORIA\n"
                                "  (ID_USUARIO, USUARIO, DATA, HORA, IDENTIFICACAO, TABELA, CAMPO, VALOR_ANTIGO, VALOR_NOVO)\n"
                                "VALUES\n"
                                "  (:ID_USUARIO, :USUARIO, :DATA, :HORA, :IDENTIFICACAO, :TABELA, :CAMPO, :VALOR_ANTIGO, :VALOR_NOVO)"));
        q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(idUsuario);
        q.ParamByName(QStringLiteral("USUARIO")).SetString(Corta(usuario, TamanhoUsuario));
        q.ParamByName(QStringLiteral("DATA")).SetDate(agora.date());
        q.ParamByName(QStringLiteral("HORA")).SetTime(agora.time());
        q.ParamByName(QStringLiteral("IDENTIFICACAO")).SetString(Corta(identificacao, TamanhoIdentificacao));
        q.ParamByName(QStringLiteral("TABELA")).SetString(Corta(tabela, TamanhoTabela));
        q.ParamByName(QStringLiteral("CAMPO")).SetString(Corta(campo, TamanhoCampo));
        q.ParamByName(QStringLiteral("VALOR_ANTIGO")).SetString(Corta(valorAntigo, TamanhoValor));
        q.ParamByName(QStringLiteral("VALOR_NOVO")).SetString(Corta(valorNovo, TamanhoValor));
        q.ExecSQL();
        // A failure in the commit also lands in the handler below, so true is returned only once
        // the commit has gone through.
        db->Conexao.Commit();
        return true;
    } catch (const std::exception& e) {
        const QString mensagem = TextoErro(e);
        try {
            if (db) {
                DesfazTransacao(*db);
                db->GravaLog(metodo, mensagem);
            } else {
                GravaLogSemConexao(metodo, mensagem);
            }
        } catch (...) {
            // Reached when the rollback or the log of the connection object throws; the original
            // message still goes to the file, not the second error.
            GravaLogSemConexao(metodo, mensagem);
        }
    } catch (...) {
        GravaLogSemConexao(metodo, QStringLiteral("Erro desconhecido"));
    }
    return false;
}

void TAuditoriaModel::get(QStandardItemModel& destino, const QString& busca, const QDate& dataInicial,
                          const QDate& dataFinal)
{
    const QString texto = Tools ? Tools->LimpaTexto(busca, false, 512) : busca.trimmed().left(512);
    TQuorDB db;
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        QString sql = QStringLiteral("SELECT DATA, HORA, IDENTIFICACAO, TABELA, CAMPO,\n"
                                     "       VALOR_ANTIGO, VALOR_NOVO, USUARIO\n"
                                     "FROM AUDITORIA\n"
                                     "WHERE DATA BETWEEN :DTINI AND :DTFIM\n");
        // The same test guards this clause and the binding below, so BUSCA is bound only when the
        // SQL has it. CONTAINING is Firebird's case-insensitive substring match.
        if (!texto.trimmed().isEmpty()) sql += QStringLiteral("  AND IDENTIFICACAO CONTAINING :BUSCA\n");
        // ID settles the order of rows that share the same date and time.
        sql += QStringLiteral("ORDER BY DATA DESC, HORA DESC, ID DESC");
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("DTINI")).SetDate(dataInicial);
        q.ParamByName(QStringLiteral("DTFIM")).SetDate(dataFinal);
        if (!texto.trimmed().isEmpty()) q.ParamByName(QStringLiteral("BUSCA")).SetString(texto);
        q.Open();

        // Cleared only after Open has succeeded, so a failing query leaves the previous rows on
        // display.
        destino.clear();
        const QStringList campos = q.FieldNames();
        destino.setColumnCount(int(campos.size()));
        destino.setHorizontalHeaderLabels(campos);
        const auto& linhas = q.Linhas();
        destino.setRowCount(int(linhas.size()));
        for (int r = 0; r < int(linhas.size()); ++r) {
            for (int c = 0; c < int(campos.size()); ++c) {
                const TValorBanco& v = linhas[size_t(r)][size_t(c)];
                QVariant valor;
                // Dates and times stay typed in the QVariant, so views can sort and format them as
                // such; a null leaves the cell empty, and the other types become text.
                switch (v.TipoValor()) {
                case TValorBanco::Tipo::Nulo: break;
                case TValorBanco::Tipo::Data: valor = v.AsDate(); break;
                case TValorBanco::Tipo::Hora: valor = v.AsTime(); break;
                default: valor = v.AsString(); break;
                }
                auto* item = new QStandardItem();
                item->setData(valor, Qt::EditRole);
                item->setEditable(false);
                // The model takes ownership of the item, so nothing here deletes it.
                destino.setItem(r, c, item);
            }
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        throw EQuor(Local(ClasseAuditoriaModel, QStringLiteral("get"), __LINE__) + QuebraMensagem +
                    QStringLiteral("Erro ao listar a auditoria!") + QuebraMensagem + QStringLiteral("Erro: ") +
                    TextoErro(e));
    }
}

std::shared_ptr<IAuditoriaModel> NovoAuditoriaModel()
{
    return NovaInstancia<IAuditoriaModel, TAuditoriaModel>();
}
