#pragma once
// Eventos do MDF-e: uma linha de MDFE_EVENTOS por evento que a SEFAZ
// registrou (cancelamento, encerramento), com o protocolo, a resposta e o XML
// do evento. A ponte grava depois de um cancelamento ou encerramento aceito e
// quando uma consulta traz eventos que ainda não estão guardados; a tela de
// eventos lista, e a impressão e a exportação leem o XML.
//
// TIPO é o código do sistema, não o da SEFAZ: 1 cancelamento, 2 encerramento.
// Cada operação usa o seu próprio TQuorDB. Regra quebrada: aviso e false;
// erro do banco: desfaz e lança EQuor com o local, a frase e o erro.
#include <QDateTime>
#include <QString>
#include <memory>

class QStandardItemModel;

enum TTipoEventoMDF : int {
    temCancelamento = 1,
    temEncerramento = 2,
};

class IMDFEventoModel {
public:
    virtual ~IMDFEventoModel() = default;

    // Grava um evento. SEQUENCIA 0 ou menor grava NULL; momento inválido
    // grava a data e a hora de agora no estado da empresa. Não procura um
    // evento igual: quem não pode duplicar chama existe antes.
    virtual bool adiciona(int idMDF, int tipo, int sequencia, const QDateTime& momento, int tpAmb,
                          const QString& chave, const QString& descricao, const QString& protocolo, int cStat,
                          const QString& motivo, const QString& xml) = 0;
    // Eventos do manifesto, os mais novos primeiro. Colunas ID, DATA_HORA,
    // TIPO, TIPO_DESCR ("Cancelamento", "Encerramento", "-"), SEQUENCIA,
    // CHAVE, DESCR, NPROT, CSTAT, XMOTIVO (sem o XML).
    virtual void get(QStandardItemModel& dados, int idMDF) = 0;
    // A próxima SEQUENCIA livre do tipo no manifesto (1 para o primeiro; as
    // linhas sem sequência não contam).
    virtual int proximaSequencia(int idMDF, int tipo) = 0;
    // O XML guardado do evento; vazio quando não há.
    virtual QString xml(int id) = 0;
    // Existe evento do tipo com a sequência (0 acha o gravado sem sequência).
    virtual bool existe(int idMDF, int tipo, int sequencia) = 0;
};

std::shared_ptr<IMDFEventoModel> NovoMDFEventoModel();
